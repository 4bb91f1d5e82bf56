#pragma once

#include "base/Logging.h"
#include "document/SequenceDocument.h"
#include "document/UploadSession.h"

#include <algorithm>

// An upload's values from the sequence document, each read when its byte is due: the
// header values and the table as the last check left them, the percentages, the repeat
// count, and the slot and follow-up entries (a list without a selection sends entry 0).
class DocumentUploadSource : public UploadSource {
public:
    explicit DocumentUploadSource(const SequenceDocument& document) : m_document(document)
    {
        qCDebug(lcUpload) << "upload from the sequence document: MaxSteps" << document.maxSteps() << "Count"
                          << document.count() << "Speed" << document.speed() << "TS_End" << document.tsEnd()
                          << "slot" << document.slotIndex() << "follow-up" << document.followIndex();
    }
    int count() const override { return m_document.count(); }
    int speed() const override { return m_document.speed(); }
    int tsEnd() const override { return m_document.tsEnd(); }
    SequenceStep step(int index) const override { return m_document.table().step(index); }
    protocol::Percentages percentages() const override
    {
        return {m_document.percent(0), m_document.percent(1), m_document.percent(2)};
    }
    int repeat() const override { return m_document.repeat(); }
    int slotIndex() const override { return std::max(0, m_document.slotIndex()); }
    int followIndex() const override { return std::max(0, m_document.followIndex()); }

private:
    const SequenceDocument& m_document;
};
