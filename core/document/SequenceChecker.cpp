#include "document/SequenceChecker.h"

#include "base/Logging.h"
#include "document/Prompts.h"
#include "document/SequenceDocument.h"
#include "sequence/SequenceGridModel.h"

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
} // namespace

class SequenceChecker::PromptReporter : public CheckReporter {
public:
    explicit PromptReporter(Prompts& prompts) : m_prompts(prompts) {}
    void message(const QString& text) override
    {
        if (m_collected)
            *m_collected << text;
        else
            m_prompts.error(text);
    }
    void conversionError(const QString& text) override { m_prompts.showException(text); }
    QStringList* m_collected = nullptr;

private:
    Prompts& m_prompts;
};

SequenceChecker::SequenceChecker(SequenceDocument& document, Prompts& prompts, QObject* parent)
    : QObject(parent), m_document(document), m_prompted(std::make_unique<PromptReporter>(prompts)),
      m_reporter(*m_prompted)
{
}

SequenceChecker::SequenceChecker(SequenceDocument& document, CheckReporter& reporter, QObject* parent)
    : QObject(parent), m_document(document), m_reporter(reporter)
{
}

SequenceChecker::~SequenceChecker() = default;

void SequenceChecker::collectMessages(QStringList* messages)
{
    if (m_prompted)
        m_prompted->m_collected = messages;
}

void SequenceChecker::BB_SequenzPruefenClick()
{
    check();
}

CheckResult SequenceChecker::check()
{
    CheckResult result;
    // Run on its own (the check button, a load) it is one edit; run by an edit's handler it
    // belongs to that edit.
    m_document.edit({checkCaption()}, [&](SequenceDocument::Edit& e) {
        m_document.setCheckCaption(checkCaption());
        ModelGrid grid(e.grid());
        result = runCheckRules(grid, m_reporter, e.table(), m_document.maxSteps(), m_document.speed());
        qCDebug(lcSequence) << "check:" << (result.complete ? "complete" : "stopped at a tick cell without an integer")
                            << "count" << result.count << "TS_End" << result.tsEnd << "duration ms"
                            << result.durationMs;
        // A tick cell without an integer stopped the check: the header values, the caption
        // and the preview keep what the last complete check gave them.
        if (!result.complete)
            return;
        m_document.setCount(result.count);
        m_document.setTsEnd(result.tsEnd);
        m_document.setCheckedCount(result.count);
        m_document.setCheckCaption(result.caption);
    });
    if (result.complete)
        emit previewRequested(result.count, m_document.tsEnd());
    return result;
}
