#pragma once

// A test's own writes into a sequence document, as setup: each is one edit of the document,
// the only way into its grid and table.
#include "document/SequenceDocument.h"

#include <functional>

inline void editGrid(SequenceDocument& document, const std::function<void(SequenceGridModel&)>& write)
{
    document.edit({}, [&](SequenceDocument::Edit& e) { write(e.grid()); });
}

inline void editTable(SequenceDocument& document, const std::function<void(SequenceTable&)>& write)
{
    document.edit({}, [&](SequenceDocument::Edit& e) { write(e.table()); });
}
