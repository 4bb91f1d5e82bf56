/*
 * Implements the Prompts interface with modal Qt dialogs, parented to the window given to
 * setParentWindow. Message boxes and the question run with exec and return once they are closed.
 * File names come from RawFileDialog through makeFileDialog and runFileDialog. The time dialog is
 * whatever editor function was set.
 */
#include "app/QtPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void QtPrompts::error(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Fehler"), text, QMessageBox::Ok, m_parent);
    box.exec();
}

void QtPrompts::showException(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

std::unique_ptr<RawFileDialog> makeFileDialog(QWidget* parent, const FileDialogRequest& request,
                                              QFileDialog::AcceptMode mode)
{
    // Our own dialog, not Qt's: Qt's drops the names that are not UTF-8 (see RawFileDialog.h).
    auto dialog = std::make_unique<RawFileDialog>(parent, request.title, mode);
    // "*.*" would hide names without a dot here; all files means all files.
    QStringList filters = request.filters;
    // For example, "Alle Dateien (*.*)" becomes "Alle Dateien (*)". Only the exact text "(*.*)" is
    // replaced.
    for (QString& f : filters)
        f.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(request.defaultSuffix);
    // Opening requires an existing file and saving accepts any name; RawFileDialog::accept
    // enforces the difference.
    dialog->setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return dialog;
}

namespace {
QString runFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    const auto dialog = makeFileDialog(parent, request, mode);
    // Cancel, or an accepted dialog without a selection, gives an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}
} // namespace

QString QtPrompts::openFileName(const FileDialogRequest& request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptOpen);
}

QString QtPrompts::saveFileName(const FileDialogRequest& request)
{
    return runFileDialog(m_parent, request, QFileDialog::AcceptSave);
}

int QtPrompts::editTime(ClockTime& time)
{
    // Without a time editor this returns 2, shows nothing and leaves time untouched.
    return m_timeEditor ? m_timeEditor(time) : 2;
}

int QtPrompts::question(const QString& text, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, QMessageBox::NoButton, m_parent);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < answers.size(); ++i) {
        // The first answer is the default, the last one what Escape and the close box give.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                          : i + 1 == answers.size() ? QMessageBox::RejectRole
                                                    : QMessageBox::DestructiveRole;
        QPushButton* b = box.addButton(answers[i], role);
        if (i == 0)
            box.setDefaultButton(b);
        if (i + 1 == answers.size())
            box.setEscapeButton(b);
        buttons << b;
    }
    box.exec();
    // The position of the clicked button in answers. Escape and the close box count as clicking
    // the last answer.
    return int(buttons.indexOf(box.clickedButton()));
}

bool QtPrompts::chooseColour(RgbLevels& colour)
{
    // Qt's own dialog, so its texts come from Qt's German translation on every desktop.
    const QColor chosen = QColorDialog::getColor(QColor(colour.red, colour.green, colour.blue), m_parent, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    // An invalid colour means the dialog was cancelled, and colour is then left unchanged.
    if (!chosen.isValid())
        return false;
    colour = {chosen.red(), chosen.green(), chosen.blue()};
    return true;
}
