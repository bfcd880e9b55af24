// Course paths on a case-sensitive disk resolve as on the original desktop,
// and pages without a declared character set read as the course's code page.
#include "platform/core/CoursePath.h"
#include "platform/core/PageText.h"
#include "tests/support/CourseFolder.h"
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

// Uses the platform's Windows-1251 codec, so it covers every character that code page has, such as
// "—" and "«»" in the pageText rows.
QByteArray cp1251(const QString& text)
{
    QStringEncoder encode("windows-1251");
    return encode(text);
}

} // namespace

class PathsTest : public QObject {
    Q_OBJECT
private slots:
    void resolvesAsWindowsWould_data()
    {
        QTest::addColumn<QString>("asked");
        // For rows that do not exist, this is the request as typed with each "\" turned into "/":
        // "html\\nothing.html" comes back as "html/nothing.html".
        QTest::addColumn<QString>("found");  // relative to the course folder
        QTest::addColumn<bool>("exists");
        QTest::newRow("exact") << "HTML\\telecom\\page1_L.html" << "HTML/telecom/page1_L.html" << true;
        QTest::newRow("every component in other case")
            << "html\\TELECOM\\PAGE1_L.HTML" << "HTML/telecom/page1_L.html" << true;
        QTest::newRow("mixed separators") << "Html/telecom\\Page1_l.html" << "HTML/telecom/page1_L.html" << true;
        // Matching ignores letter case for Cyrillic letters too: "отладка.WMV" finds
        // "Отладка.wmv".
        QTest::newRow("cyrillic letters in other case") << "DOCS\\отладка.WMV" << "docs/Отладка.wmv" << true;
        // The two ".." steps climb from HTML/telecom back to the course root, and only then is
        // "audio" matched to "Audio".
        QTest::newRow("dot-dot") << "html\\Telecom\\..\\..\\audio\\MOVVE.WAV" << "Audio/movve.wav" << true;
        QTest::newRow("folder in other case") << "html\\telecom" << "HTML/telecom" << true;
        // pair/ holds Same.txt and same.txt. An exact spelling always picks its own file.
        QTest::newRow("exact wins over a case twin") << "pair\\Same.txt" << "pair/Same.txt" << true;
        QTest::newRow("its twin keeps its own name") << "pair\\same.txt" << "pair/same.txt" << true;
        // "SAME.TXT" matches both twins when case is ignored and neither exactly. The resolver
        // picks neither and returns the path as asked, which does not exist.
        QTest::newRow("two case matches: no guess") << "pair\\SAME.TXT" << "pair/SAME.TXT" << false;
        // The same rule holds for folders: Twin/ and twin/ each hold an a.txt.
        QTest::newRow("exact folder wins over its twin") << "Twin\\a.txt" << "Twin/a.txt" << true;
        QTest::newRow("twin folder holds its own file") << "twin\\a.txt" << "twin/a.txt" << true;
        QTest::newRow("missing file stays as asked") << "html\\nothing.html" << "html/nothing.html" << false;
        QTest::newRow("missing folder stays as asked") << "nofolder\\page1_L.html" << "nofolder/page1_L.html" << false;
        // A file met in the middle of a path cannot be gone through, so the path stays as asked.
        QTest::newRow("file is not a folder") << "audio\\movve.wav\\x" << "audio/movve.wav/x" << false;
    }
    void resolvesAsWindowsWould()
    {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        QFETCH(bool, exists);
        CourseFolder folder;
        // Each file's content is its own relative path, so reading a file back shows which twin
        // the resolver chose.
        for (const char* f : {"HTML/telecom/page1_L.html", "docs/Отладка.wmv", "Audio/movve.wav", "pair/Same.txt",
                              "pair/same.txt", "Twin/a.txt", "twin/a.txt"})
            folder.write(QString::fromUtf8(f), f);
        // Resolves against the folder that CourseFolder set up: the result is compared with paths
        // under it.
        const QString path = courseFilePath(asked);
        QCOMPARE(path, folder.file(found));
        QCOMPARE(QFileInfo::exists(path), exists);
        // Each file holds its own name: a twin never hands over the other's.
        if (exists && QFileInfo(path).isFile()) {
            // Reached only for files. The folder row "html\\telecom" is left out by the isFile
            // check.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(file.readAll()), found);
        }
    }

    void absolutePathsResolveToo()
    {
        CourseFolder folder;
        folder.write("HTML/JS/page8.html", "x");
        // resolveWindowsPath takes a full path. The folder part is matched as given, and the rest
        // is resolved with either separator.
        QCOMPARE(resolveWindowsPath(folder.path() + "/html/js/PAGE8.html"), folder.file("HTML/JS/page8.html"));
        QCOMPARE(resolveWindowsPath(folder.path() + "\\Html\\Js\\page8.HTML"), folder.file("HTML/JS/page8.html"));
    }

    void pageText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The declared charset as declaredPageCharset reports it, lower-cased ("KOI8-R" comes back
        // as "koi8-r"). It is empty when the page declares none.
        QTest::addColumn<QByteArray>("declared");
        const QString ru = QStringLiteral("Лекция 1. Сигналы и каналы — «связь»");
        const QString page = "<html><body>" + ru + "</body></html>";
        // With nothing declared, the decoder must tell UTF-8 from Windows-1251 by the bytes alone.
        // Both rows must come back as the same text.
        QTest::newRow("undeclared UTF-8") << page.toUtf8() << page << QByteArray();
        QTest::newRow("undeclared Windows-1251") << cp1251(page) << page << QByteArray();
        QTest::newRow("undeclared ASCII") << QByteArray("<p>abc</p>") << QString("<p>abc</p>") << QByteArray();
        const QString metaCp = "<html><head><meta charset=\"windows-1251\"></head><body>" + ru + "</body></html>";
        QTest::newRow("meta charset windows-1251") << cp1251(metaCp) << metaCp << QByteArray("windows-1251");
        const QString httpEquiv = "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                  "charset=KOI8-R\"></HEAD><BODY>Сигналы и каналы</BODY></HTML>";
        QStringEncoder koi8("koi8-r");
        QTest::newRow("http-equiv KOI8-R") << QByteArray(koi8(httpEquiv)) << httpEquiv << QByteArray("koi8-r");
        const QString metaUtf8 = "<meta charset='utf-8'><p>" + ru;
        QTest::newRow("meta charset utf-8") << metaUtf8.toUtf8() << metaUtf8 << QByteArray("utf-8");
        // A byte order mark counts as a UTF-8 declaration and does not appear in the decoded text.
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF") + page.toUtf8() << page << QByteArray("utf-8");
        const QString unknown = "<meta charset=\"x-nonexistent\"><p>" + ru;
        // An unknown name is still reported as declared, but the text is read in Windows-1251.
        QTest::newRow("unknown charset: the course's code page")
            << cp1251(unknown) << unknown << QByteArray("x-nonexistent");
        // Browsers look for a declaration in the first 1024 bytes only.
        const QString late = "<!--" + QString(1100, 'x') + "--><meta charset=\"koi8-r\"><p>" + ru;
        // The 1100-character comment pushes the KOI8-R meta past byte 1024. The page then counts
        // as undeclared, and its Windows-1251 bytes decode correctly instead of being read as
        // KOI8-R.
        QTest::newRow("declaration past 1024 bytes is not one") << cp1251(late) << late << QByteArray();
    }
    void pageText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, declared);
        QCOMPARE(declaredPageCharset(bytes), declared);
        QCOMPARE(decodePageText(bytes), text);
        // pageTextAsUtf8 must give exactly the decoded text in UTF-8.
        QCOMPARE(pageTextAsUtf8(bytes), text.toUtf8());
    }

    void everyWindows1251LetterDecodes()
    {
        // The built-in table against the system's converter, byte by byte.
        QStringDecoder system("windows-1251");
        QVERIFY(system.isValid());
        for (int b = 0xC0; b <= 0xFF; ++b) {
            // Each byte from 0xC0 to 0xFF is checked as a run of three identical bytes.
            const QByteArray one(3, char(b));
            QCOMPARE(decodePageText(one), system(one));
        }
        // The three bytes outside that range are checked against the expected letters directly.
        QCOMPARE(decodePageText("\xA8\xB8\xB9"), QStringLiteral("Ёё№"));
    }
};

// No widgets are made here, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
