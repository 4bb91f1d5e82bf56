// File names that are not UTF-8 ("lat\xe9.rgb" from an old archive) in the window's file
// dialog and its file commands: listed, chosen and loaded and saved byte for byte. The dialog
// is driven as an object (shown, never exec()uted), the commands through scripted prompts.
#include "app/QtPrompts.h"
#include "app/RawFileDialog.h"
#include "sequence/FileName.h"
#include "sequence/SequenceGridModel.h"
#include "tests/support/FormRig.h"
#include "tests/support/TestRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the request that open and save dialogs share; only the title and mustExist differ, so an
// open dialog turns away names that do not exist while a save dialog takes new ones. The "rgb"
// default suffix is what turns the typed "neu" into "neu.rgb" in saveInAFolderThatIsNotUtf8.
FileDialogRequest request(bool open)
{
    FileDialogRequest r;
    r.title = open ? QStringLiteral("RGB-Sequenz laden") : QStringLiteral("RGB-Sequenz speichern unter ...");
    r.filters = {QStringLiteral("RGB-Sequenz (*.rgb)"), QStringLiteral("Alle Dateien (*.*)")};
    r.defaultSuffix = QStringLiteral("rgb");
    r.mustExist = open;
    return r;
}

// Writes through the POSIX calls with the path as raw bytes, so no QString conversion touches a
// name that is not UTF-8. O_TRUNC lets a second write replace the content, and mode 0600 applies
// only when the file is created.
bool writeBytes(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short or failed write counts as failure, but close still runs, and the result is true only
    // if both succeed.
    const bool written = ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// Reads at most 64 KiB in a single read call, which is enough for the small files these tests
// write. A file that cannot be opened yields the marker "<missing>", which the tests compare
// against to show that a name was never created.
QByteArray readBytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray content(1 << 16, '\0');
    const ssize_t n = ::read(fd, content.data(), std::size_t(content.size()));
    ::close(fd);
    // A failed read (n < 0) leaves an empty array instead of a negative size.
    content.truncate(n > 0 ? n : 0);
    return content;
}

// The listed names as bytes, a folder with a trailing slash.
QByteArrayList listed(RawFileDialog& dialog)
{
    QByteArrayList names;
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listView"));
    // Each item keeps the real name in Qt::UserRole and a folder flag in UserRole + 1. The shown
    // text can differ from the name, so the bytes come from UserRole. Without a "listView" child
    // the result is empty.
    for (int i = 0; list && i < list->count(); ++i)
        names << fileNameToBytes(list->item(i)->data(Qt::UserRole).toString()) +
                     (list->item(i)->data(Qt::UserRole + 1).toBool() ? "/" : "");
    return names;
}

// Matches on the stored name bytes, not on the shown text: a Latin-1 name shows with U+FFFD and
// would never match. Returns nullptr when no item has that name.
QListWidgetItem* item(RawFileDialog& dialog, const QByteArray& name)
{
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("listView"));
    for (int i = 0; list && i < list->count(); ++i)
        if (fileNameToBytes(list->item(i)->data(Qt::UserRole).toString()) == name)
            return list->item(i);
    return nullptr;
}

// Null if the dialog has no button box or the box lacks that button.
QPushButton* button(RawFileDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// A folder with Latin-1 names beside UTF-8 ones.
struct Scratch {
    // Declared before root, so it is constructed first; root reads its path. The folder goes away
    // with the Scratch, so each test starts from the same five entries.
    QTemporaryDir dir;
    // The folder path in the local 8-bit encoding. Names appended to it stay bytes.
    QByteArray root = QFile::encodeName(dir.path());
    Scratch()
    {
        // Any failed write or mkdir ends the run through qFatal, because every test relies on
        // these entries. The Latin-1 file holds one step (TS0, R0, G0, B0) and then an end time.
        // Beside it are a UTF-8 .rgb, a .txt, a dot-named .rgb and a Latin-1 folder.
        if (!writeBytes(root + "/lat\xe9.rgb", "[Sequenz]\r\nTS0=0\r\nR0=1\r\nG0=2\r\nB0=3\r\nTS1=65536\r\n") ||
            !writeBytes(root + "/utf8-\xc3\xa4.rgb", "[Sequenz]\r\n") || !writeBytes(root + "/andere.txt", "x") ||
            !writeBytes(root + "/.versteckt.rgb", "x") || ::mkdir(root + "/ordn\xe9r", 0700) != 0)
            qFatal("cannot prepare %s", root.constData());
    }
};

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void listsNamesThatAreNotUtf8();
    void openHandsBackTheBytes();
    void saveInAFolderThatIsNotUtf8();
    void nextDialogStartsInThatFolder();
    void typedNameMissingIsNotAccepted();
    void menuLoadsAndSavesByteForByte();
};

void TestFileDialog::listsNamesThatAreNotUtf8()
{
    Scratch s;
    const auto dialog = makeFileDialog(nullptr, request(true), QFileDialog::AcceptOpen);
    QVERIFY(dialog->setDirectory(fileNameFromBytes(s.root)));
    // With the "*.rgb" filter the folder comes first, then the .rgb files. andere.txt is filtered
    // out, and .versteckt.rgb does not appear here or under the second filter.
    QCOMPARE(listed(*dialog), (QByteArrayList{"ordn\xe9r/", "lat\xe9.rgb", "utf8-\xc3\xa4.rgb"}));
    // Shown readably: the byte that is no UTF-8 as U+FFFD.
    QCOMPARE(item(*dialog, "lat\xe9.rgb")->text(), QStringLiteral("lat\uFFFD.rgb"));
    dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->setCurrentIndex(1);  // "Alle Dateien (*)"
    QCOMPARE(listed(*dialog), (QByteArrayList{"ordn\xe9r/", "andere.txt", "lat\xe9.rgb", "utf8-\xc3\xa4.rgb"}));
}

void TestFileDialog::openHandsBackTheBytes()
{
    Scratch s;
    const auto dialog = makeFileDialog(nullptr, request(true), QFileDialog::AcceptOpen);
    QVERIFY(dialog->setDirectory(fileNameFromBytes(s.root)));
    dialog->show();
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listView"));
    // Choosing the item fills the name field with its shown text, where the byte has become
    // U+FFFD.
    list->setCurrentItem(item(*dialog, "lat\xe9.rgb"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("lat\uFFFD.rgb"));
    button(*dialog, QDialogButtonBox::Open)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->selectedFiles().size(), 1);
    // The accepted path must be the item's bytes, not the field's text, which names a file that
    // does not exist.
    QCOMPARE(fileNameToBytes(dialog->selectedFiles().first()), s.root + "/lat\xe9.rgb");
}

void TestFileDialog::saveInAFolderThatIsNotUtf8()
{
    Scratch s;
    const auto dialog = makeFileDialog(nullptr, request(false), QFileDialog::AcceptSave);
    QVERIFY(dialog->setDirectory(fileNameFromBytes(s.root)));
    dialog->show();
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listView"));
    // Gives the list focus, so the key click below reaches it.
    list->setFocus();
    list->setCurrentItem(item(*dialog, "ordn\xe9r"));
    QTest::keyClick(list, Qt::Key_Return);  // into the folder, not out of the dialog
    QVERIFY(dialog->isVisible());
    QCOMPARE(fileNameToBytes(dialog->directory()), s.root + "/ordn\xe9r");
    // The new folder is empty.
    QCOMPARE(listed(*dialog), QByteArrayList());
    // No suffix is typed; the request's default suffix adds ".rgb", as the comparison below shows.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("neu"));
    button(*dialog, QDialogButtonBox::Save)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // value(0) yields an empty string instead of asserting if nothing was selected.
    QCOMPARE(fileNameToBytes(dialog->selectedFiles().value(0)), s.root + "/ordn\xe9r/neu.rgb");
}

void TestFileDialog::nextDialogStartsInThatFolder()
{
    Scratch s;
    {
        // This dialog is destroyed at the end of the block. The save dialog made afterwards still
        // starts in the folder it was set to, so the folder outlives the dialog object and carries
        // from an open dialog to a save dialog.
        const auto first = makeFileDialog(nullptr, request(true), QFileDialog::AcceptOpen);
        QVERIFY(first->setDirectory(fileNameFromBytes(s.root + "/ordn\xe9r")));
    }
    const auto next = makeFileDialog(nullptr, request(false), QFileDialog::AcceptSave);
    QCOMPARE(fileNameToBytes(next->directory()), s.root + "/ordn\xe9r");
}

void TestFileDialog::typedNameMissingIsNotAccepted()
{
    Scratch s;
    const auto dialog = makeFileDialog(nullptr, request(true), QFileDialog::AcceptOpen);
    QVERIFY(dialog->setDirectory(fileNameFromBytes(s.root)));
    dialog->show();
    // The shown text of the Latin-1 name typed by hand names another file (with U+FFFD).
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("lat\uFFFD.rgb"));
    // An open request has mustExist set, so Open with a missing name keeps the dialog shown,
    // selects nothing and puts the message into problemLabel.
    button(*dialog, QDialogButtonBox::Open)->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->selectedFiles().isEmpty());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("problemLabel"))->text(),
             QStringLiteral("Die Datei „lat\uFFFD.rgb“ gibt es nicht."));
    // Closes the shown dialog before it is destroyed.
    dialog->reject();
}

// What the dialog hands over, through "RGB-Sequenz laden" and "speichern unter".
void TestFileDialog::menuLoadsAndSavesByteForByte()
{
    Scratch s;
    // The rig's scripted prompts answer the commands' file prompts from queues, so no real dialog
    // opens.
    FormRig rig;
    rig.prompts.openAnswers << fileNameFromBytes(s.root + "/lat\xe9.rgb");
    rig.form->findChild<QAction*>(QStringLiteral("RGBSequenzladen1"))->trigger();
    // value(0) gives an empty string on an empty list, so the failure text is the first error if
    // there is one.
    QVERIFY2(rig.prompts.errors.isEmpty(), qPrintable(rig.prompts.errors.value(0)));
    QVERIFY2(rig.prompts.exceptions.isEmpty(), qPrintable(rig.prompts.exceptions.value(0)));
    // R0=1 and B0=3 from the Latin-1 file reach row 1 of the grid, which shows that the file was
    // found and read.
    QCOMPARE(rig.state->document.grid().cell(SequenceGridModel::ColRed, 1), QStringLiteral("1"));
    QCOMPARE(rig.state->document.grid().cell(SequenceGridModel::ColBlue, 1), QStringLiteral("3"));

    // Latin-1 bytes in both the folder name and the file name.
    const QByteArray saved = s.root + "/ordn\xe9r/gespeichert\xe9.rgb";
    rig.prompts.saveAnswers << fileNameFromBytes(saved);
    rig.form->findChild<QAction*>(QStringLiteral("RGBSequenzspeichernunter1"))->trigger();
    QVERIFY2(rig.prompts.exceptions.isEmpty(), qPrintable(rig.prompts.exceptions.value(0)));
    const QByteArray content = readBytes(saved);
    // The save writes a header section first and keeps the loaded step with CRLF line ends. Only
    // the first 200 bytes go into the failure text.
    QVERIFY2(content.startsWith("[Header]\r\n") && content.contains("[Sequenz]\r\nTS0=0\r\nR0=1\r\nG0=2\r\nB0=3\r\n"),
             content.left(200).constData());
    // Nothing under a name with U+FFFD in place of the byte.
    QCOMPARE(readBytes(s.root + "/ordn\xe9r/gespeichert\xef\xbf\xbd.rgb"), QByteArray("<missing>"));
    // The same holds with the folder name altered as well.
    QCOMPARE(readBytes(s.root + "/ordn\xef\xbf\xbdr/gespeichert\xef\xbf\xbd.rgb"), QByteArray("<missing>"));

    // A second save over it keeps the sections that are not the program's, and the mode.
    QVERIFY(writeBytes(saved, content + "[Eigenes]\r\nx=1\r\n"));
    // Sets a mode that differs from the 0600 writeBytes used, so the stat below can show that the
    // second save keeps it.
    QCOMPARE(::chmod(saved.constData(), 0640), 0);
    rig.prompts.saveAnswers << fileNameFromBytes(saved);
    rig.form->findChild<QAction*>(QStringLiteral("RGBSequenzspeichernunter1"))->trigger();
    QVERIFY(rig.prompts.exceptions.isEmpty());
    // Byte equality shows that the foreign "[Eigenes]" section survives and nothing else changes.
    QCOMPARE(readBytes(saved), content + "[Eigenes]\r\nx=1\r\n");
    struct stat st {};
    QCOMPARE(::stat(saved.constData(), &st), 0);
    // The mask keeps the permission and special bits and drops the file-type bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

// Registers the class with the suite's test runner.
TINTARO_REGISTER_TEST(TestFileDialog);
#include "test_filedialog.moc"
