/*
 * Prints one emulator line for each module the address reaches, then flushes so the text appears
 * at once.
 */
#include "VirtualModules.h"

#include "emulator/ModuleText.h"

#include <QTextStream>

namespace cli {

void VirtualModules::print(QTextStream& out, int moduleIndex) const
{
    for (int m : modules.modulesAt(moduleIndex))
        out << emulator::moduleLine(modules, m) << '\n';
    out.flush();
}

} // namespace cli
