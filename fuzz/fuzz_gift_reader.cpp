// The GIFT reader on any file: whatever it takes in fits the bank, and the
// bank's own GIFT export of it reads back the same.
#include "exchange/FileText.h"
#include "exchange/GiftReader.h"
#include "exchange/QuestionWriters.h"
#include "fuzz/QuestionProperties.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FileText file = decodeFileText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "f.gift");
    if (!file.refusal.isEmpty())
        return 0;
    const ImportReport report = readGift(file.text);
    checkReport(report, int(file.text.count(QLatin1Char('\n')) + file.text.count(QLatin1Char('\r')) + 1));
    checkRoundTrip(report, [](const QList<BankQuestion>& bank) { return readGift(QString::fromUtf8(giftOf(bank))); });
    return 0;
}
