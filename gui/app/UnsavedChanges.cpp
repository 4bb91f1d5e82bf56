/*
 * Tracks whether the undo history has left its clean state and asks before a modified sequence is
 * discarded. The state is cached, so modifiedChanged fires only when the answer really changes.
 */
#include "app/UnsavedChanges.h"

#include "document/Prompts.h"

#include <QStringList>

const QString UnsavedChanges::Question = QStringLiteral("Die Sequenz wurde geändert. Änderungen speichern?");
const QStringList UnsavedChanges::Answers = {QStringLiteral("Speichern"), QStringLiteral("Verwerfen"),
                                             QStringLiteral("Abbrechen")};

// The cached flag starts from the clean callback, so a history that is not clean at construction
// counts as modified without any signal.
UnsavedChanges::UnsavedChanges(std::function<bool()> clean, std::function<bool()> save, Prompts& prompts,
                               QObject* parent)
    : QObject(parent), m_clean(std::move(clean)), m_save(std::move(save)), m_prompts(prompts),
      m_modified(!m_clean())
{
    setObjectName(QStringLiteral("UnsavedChanges"));
}

void UnsavedChanges::update()
{
    const bool modified = !m_clean();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool UnsavedChanges::mayDiscard()
{
    // Refreshes first, because edits may have happened since the last update call.
    update();
    if (!m_modified)
        return true;
    // Indexes 0 and 1 follow the order of Answers; a failed save also keeps the sequence.
    switch (m_prompts.question(Question, Answers)) {
    case 0:
        return m_save();
    case 1:
        return true;
    default:
        return false;
    }
}
