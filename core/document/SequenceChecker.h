#pragma once

#include "sequence/CheckRules.h"

#include <QObject>
#include <QStringList>

#include <memory>

class Prompts;
class SequenceDocument;

// The check and accept step (BB_SequenzPruefenClick): runs the check over the document's
// grid texts, reports its findings, writes the corrected tick cells back, accepts the rows
// into the table and sets Count, TS_End and the duration caption in the document. Every
// program runs this one check: the window reports through its prompts (a message box per
// finding), tintaro-send and the bridge through their own reporter. The main window connects
// previewRequested to the preview's rebuild.
class SequenceChecker : public QObject {
    Q_OBJECT
public:
    // The window's check: findings as "Fehler" boxes, the conversion error as the general display.
    SequenceChecker(SequenceDocument& document, Prompts& prompts, QObject* parent = nullptr);
    // A front end without a window: findings go to `reporter`.
    SequenceChecker(SequenceDocument& document, CheckReporter& reporter, QObject* parent = nullptr);
    ~SequenceChecker() override;

    // Runs to its end before it returns; each finding waits for its report.
    CheckResult check();
    // The window's handler: the check.
    void BB_SequenzPruefenClick();
    // While set, the findings go into `messages` instead of a box each (a command that
    // shows them together); the conversion error is shown as always. nullptr: boxes again.
    // Only for the prompts' reporter.
    void collectMessages(QStringList* messages);

signals:
    // After a complete check: the step count before the end mark (0 when the first row
    // holds the end mark) and TS_End as the document holds it.
    void previewRequested(int count, int tsEnd);

private:
    class PromptReporter;
    SequenceDocument& m_document;
    std::unique_ptr<PromptReporter> m_prompted;
    CheckReporter& m_reporter;
};
