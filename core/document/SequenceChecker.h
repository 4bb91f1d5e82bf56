#pragma once

#include <QObject>
#include <QStringList>

class Prompts;
class SequenceDocument;

// The check and accept step (BB_SequenzPruefenClick): runs the check over the document's
// grid texts, shows its findings through the prompts, writes the corrected tick cells back,
// accepts the rows into the table and sets Count, TS_End and the duration caption in the
// document. The main window connects previewRequested to the preview's rebuild.
class SequenceChecker : public QObject {
    Q_OBJECT
public:
    SequenceChecker(SequenceDocument& document, Prompts& prompts, QObject* parent = nullptr);

    // Runs to its end before it returns; each finding waits for its message box.
    void BB_SequenzPruefenClick();
    // While set, the findings go into `messages` instead of a box each (a command that
    // shows them together); the conversion error is shown as always. nullptr: boxes again.
    void collectMessages(QStringList* messages) { m_collected = messages; }

signals:
    // After a complete check: the step count before the end mark (0 when the first row
    // holds the end mark) and TS_End as the document holds it.
    void previewRequested(int count, int tsEnd);

private:
    SequenceDocument& m_document;
    Prompts& m_prompts;
    QStringList* m_collected = nullptr;
};
