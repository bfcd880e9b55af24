// The Moodle XML reader on any file: a refusal or questions that fit the
// bank, and the bank's own XML export of them reads back the same.
#include "exchange/FileText.h"
#include "exchange/MoodleXmlReader.h"
#include "exchange/QuestionWriters.h"
#include "fuzz/QuestionProperties.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FileText file = decodeFileText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "f.xml");
    if (!file.refusal.isEmpty())
        return 0;
    const ImportReport report = readMoodleXml(file.text);
    checkReport(report, 0);
    checkRoundTrip(report, [](const QList<BankQuestion>& bank) { return readMoodleXml(QString::fromUtf8(moodleXmlOf(bank))); });
    return 0;
}
