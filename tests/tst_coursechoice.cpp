// Where the menu entry starts the program: the computer's course folder, or
// the user's own copy of the sample, made whole once and repaired, never
// overwritten.
#include "start/CourseChoice.h"
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class CourseChoiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    CoursePlaces places_;
    QString shared_;  // a course folder the computer may be set up for

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        places_ = {dir_.filePath("etc/course"), dir_.filePath("sample"), dir_.filePath("home/data/courseshell/course")};
        shared_ = dir_.filePath("srv/course");
        // The installed sample: read-only, as the package lays it out.
        for (const char* name : {"Base.mdb", "HTML/index.html", "HTML/telecom/page1_L.html", "docs/a.doc", "Audio/movve.wav"}) {
            const QString path = places_.sample + '/' + name;
            writeFile(path, QByteArray("sample ") + name);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        writeFile(shared_ + "/Base.mdb", "shared");
    }

    void choice_data()
    {
        QTest::addColumn<QString>("setup");      // the setup file: "-" for none, else its text (%1 = shared folder)
        QTest::addColumn<QString>("copy");       // the own copy beforehand: none, whole, no-database
        QTest::addColumn<QString>("folder");     // expected: own, shared, none
        QTest::addColumn<QString>("message");    // expected words of the message; empty for none
        QTest::addColumn<QStringList>("added");  // files the copy gains

        const QStringList all{"Audio/movve.wav", "Base.mdb", "HTML/index.html", "HTML/telecom/page1_L.html", "docs/a.doc"};
        QTest::newRow("first start makes the copy") << "-" << "none" << "own" << "создана" << all;
        QTest::newRow("later start says nothing") << "-" << "whole" << "own" << "" << QStringList();
        QTest::newRow("deleted database comes back") << "-" << "no-database" << "own" << "возвращены" << QStringList{"Base.mdb"};
        QTest::newRow("empty setup file is none") << "\n" << "none" << "own" << "создана" << all;
        QTest::newRow("computer's folder") << "%1\n" << "none" << "shared" << "" << QStringList();
        QTest::newRow("computer's folder beats the copy") << "%1" << "whole" << "shared" << "" << QStringList();
        QTest::newRow("computer's folder without database") << "%1/gone\n" << "whole" << "none" << "администратор" << QStringList();
    }

    void choice()
    {
        QFETCH(QString, setup);
        QFETCH(QString, copy);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(QStringList, added);

        if (setup != "-")
            writeFile(places_.setupFile, setup.arg(shared_).toUtf8());
        if (copy != "none") {
            writeFile(places_.ownCopy + "/HTML/index.html", "the user's own page");
            for (const char* name : {"HTML/telecom/page1_L.html", "docs/a.doc", "Audio/movve.wav"})
                writeFile(places_.ownCopy + '/' + name, "copied");
            if (copy == "whole")
                writeFile(places_.ownCopy + "/Base.mdb", "the user's results");
        }
        const QStringList before = filesUnder(places_.ownCopy);

        const CourseChoice choice = chooseCourse(places_);

        const QString expected = folder == "own" ? places_.ownCopy : folder == "shared" ? shared_ : QString();
        QCOMPARE(choice.folder, expected);
        QCOMPARE(choice.failed, folder == "none");
        if (message.isEmpty())
            QCOMPARE(choice.message, QString());
        else
            QVERIFY2(choice.message.contains(message), qPrintable(choice.message));
        if (folder == "own" && !message.isEmpty() && !choice.failed && copy == "none")
            QVERIFY2(choice.message.contains(QDir::toNativeSeparators(places_.ownCopy)), qPrintable(choice.message));

        QStringList now = filesUnder(places_.ownCopy);
        QStringList expectedFiles = before + added;
        expectedFiles.sort();
        QCOMPARE(now, expectedFiles);
        // Nothing of the user's is ever replaced; what comes from the sample is theirs to write.
        if (copy != "none")
            QCOMPARE(readFile(places_.ownCopy + "/HTML/index.html"), QByteArray("the user's own page"));
        for (const QString& name : added) {
            QCOMPARE(readFile(places_.ownCopy + '/' + name), readFile(places_.sample + '/' + name));
            QVERIFY(QFileInfo(places_.ownCopy + '/' + name).permissions() & QFile::WriteOwner);
        }
        // A new copy is renamed into place whole: no building folder is left beside it.
        QCOMPARE(QDir(QFileInfo(places_.ownCopy).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 copy == "none" && folder != "own" ? QStringList() : QStringList{"course"});
    }

    void missingSampleIsSaid()
    {
        QDir(places_.sample).removeRecursively();
        const CourseChoice choice = chooseCourse(places_);
        QVERIFY(choice.failed);
        QVERIFY2(choice.message.contains(QDir::toNativeSeparators(places_.sample)), qPrintable(choice.message));
        QVERIFY(!QFileInfo::exists(places_.ownCopy));
    }

    void copyThatCannotBeMadeIsSaidAndLeavesNothing()
    {
        // The folder meant to hold the copy is taken by a file.
        writeFile(QFileInfo(places_.ownCopy).absolutePath(), "in the way");
        const CourseChoice choice = chooseCourse(places_);
        QVERIFY(choice.failed);
        QVERIFY(!choice.message.isEmpty());
        QCOMPARE(readFile(QFileInfo(places_.ownCopy).absolutePath()), QByteArray("in the way"));
    }
};

QTEST_GUILESS_MAIN(CourseChoiceTest)
#include "tst_coursechoice.moc"
