#include "document/SequenceChecker.h"

#include "sequence/SequenceCheck.h"
#include "document/SequenceDocument.h"
#include "sequence/SequenceGridModel.h"
#include "document/Prompts.h"

namespace {
// The check's view of the grid: (row, column) on the model's (column, row) cells.
class ModelGrid : public CheckGrid {
public:
    explicit ModelGrid(SequenceGridModel& model) : m_model(model) {}
    QString cellText(int row, int column) const override { return m_model.cell(column, row); }
    void setCellText(int row, int column, const QString& text) override { m_model.setCell(column, row, text); }

private:
    SequenceGridModel& m_model;
};

class PromptReporter : public CheckReporter {
public:
    PromptReporter(Prompts& prompts, QStringList* collected) : m_prompts(prompts), m_collected(collected) {}
    void message(const QString& text) override
    {
        if (m_collected)
            *m_collected << text;
        else
            m_prompts.error(text);
    }
    void conversionError(const QString& text) override { m_prompts.showException(text); }

private:
    Prompts& m_prompts;
    QStringList* m_collected;
};
} // namespace

SequenceChecker::SequenceChecker(SequenceDocument& document, Prompts& prompts, QObject* parent)
    : QObject(parent), m_document(document), m_prompts(prompts)
{
}

void SequenceChecker::BB_SequenzPruefenClick()
{
    m_document.setCheckCaption(checkCaption());

    ModelGrid grid(m_document.grid());
    PromptReporter reporter(m_prompts, m_collected);
    const CheckResult result =
        runSequenceCheck(grid, reporter, m_document.table(), m_document.maxSteps(), m_document.speed());
    m_document.notifyTableChanged();
    // A tick cell without an integer stopped the check: the header values, the caption
    // and the preview keep what the last complete check gave them.
    if (!result.complete)
        return;

    m_document.setCount(result.count);
    m_document.setTsEnd(result.tsEnd);
    m_document.setCheckedCount(result.count);
    m_document.setCheckCaption(result.caption);
    emit previewRequested(result.count, m_document.tsEnd());
}
