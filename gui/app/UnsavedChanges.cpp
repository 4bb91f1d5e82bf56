#include "app/UnsavedChanges.h"

#include "document/Prompts.h"

const QString UnsavedChanges::Question = QStringLiteral("Die Sequenz wurde geändert. Änderungen speichern?");
const QStringList UnsavedChanges::Answers = {QStringLiteral("Speichern"), QStringLiteral("Verwerfen"),
                                             QStringLiteral("Abbrechen")};

UnsavedChanges::UnsavedChanges(std::function<RgbFileData()> current, std::function<bool()> save, Prompts& prompts,
                               QObject* parent)
    : QObject(parent), m_current(std::move(current)), m_save(std::move(save)), m_prompts(prompts), m_saved(m_current())
{
    setObjectName(QStringLiteral("UnsavedChanges"));
}

void UnsavedChanges::markSaved()
{
    m_saved = m_current();
    update();
}

void UnsavedChanges::update()
{
    const bool modified = !(m_current() == m_saved);
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool UnsavedChanges::mayDiscard()
{
    update();
    if (!m_modified)
        return true;
    switch (m_prompts.question(Question, Answers)) {
    case 0:
        return m_save();
    case 1:
        return true;
    default:
        return false;
    }
}
