/*
 * A file dialog that lists folders through POSIX calls and keeps every name in the lossless form
 * from fileNameFromBytes, so names that are not valid UTF-8 can still be shown, chosen and
 * returned. listFolder reads and filters one folder. The dialog stores each entry's lossless name
 * in item data and shows only the shownFileName text. Choosing an item fills the name field and
 * remembers the lossless name in m_chosen. accept turns the field back into a path: it enters
 * folders, adds the default suffix, checks that the file or folder exists and stores the result
 * for selectedFiles. A static remembers the last folder for later dialogs.
 */
#include "app/RawFileDialog.h"

#include "sequence/FileName.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NameRole = Qt::UserRole;        // the lossless name
constexpr int FolderRole = Qt::UserRole + 1;  // true for a folder

// The folder the next dialog starts in: the last one shown, else the working folder (read as
// bytes: a working folder whose name is not UTF-8 stays where it is).
QString& lastFolder()
{
    // One static shared by every dialog for the program's lifetime; setDirectory updates it.
    static QString folder;
    return folder;
}

QString workingFolder()
{
    // getcwd fails when the path is longer than the buffer or the folder is gone; the dialog then
    // starts at the root.
    QByteArray buffer(4096, '\0');
    if (!::getcwd(buffer.data(), std::size_t(buffer.size())))
        return QStringLiteral("/");
    // Cut at the terminating zero, so the unused zero bytes of the buffer do not become part of
    // the name.
    buffer.truncate(qsizetype(std::strlen(buffer.constData())));
    return fileNameFromBytes(buffer);
}

QString joined(const QString& folder, const QString& name)
{
    // An absolute typed name replaces the folder. Otherwise exactly one slash joins them: "/" and
    // "a.rgb" give "/a.rgb", while "/home" and "a.rgb" give "/home/a.rgb".
    if (name.startsWith(u'/'))
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The parent of a lossless folder name ("/" stays "/").
QString parentOf(const QString& folder)
{
    // A slash at index 0, or no slash at all, gives the root. For example, "/home" gives "/" and
    // "/home/x" gives "/home".
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

bool isFolder(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder. A failing stat counts as
    // neither folder nor file.
    return ::stat(fileNameToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const QString& path)
{
    struct stat st {};
    // Anything that exists and is not a folder counts as a file, devices and sockets included.
    return ::stat(fileNameToBytes(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

QStringList filterPatterns(const QString& nameFilter)
{
    // Takes the text inside the first pair of parentheses, so "Text (*.rgb *.txt)" gives "*.rgb"
    // and "*.txt". A filter without parentheses is split as a whole.
    static const QRegularExpression inBrackets(QStringLiteral("\\(([^()]*)\\)"));
    const QRegularExpressionMatch m = inBrackets.match(nameFilter);
    const QString patterns = m.hasMatch() ? m.captured(1) : nameFilter;
    return patterns.split(u' ', Qt::SkipEmptyParts);
}

QList<FolderEntry> listFolder(const QString& folder, const QStringList& patterns, int* error)
{
    const QByteArray path = fileNameToBytes(folder);
    // O_DIRECTORY rejects anything that is not a folder. fdopendir takes over the descriptor, so
    // fstatat below can examine entries relative to it.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        // errno from open or fdopendir goes to error. The descriptor is closed here only when
        // fdopendir did not take it over.
        if (error)
            *error = errno;
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    QList<QRegularExpression> matchers;
    for (const QString& p : patterns)
        matchers << QRegularExpression::fromWildcard(p, Qt::CaseSensitive);
    QList<FolderEntry> entries;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray bytes(e->d_name);
        // Skipping names that start with a dot also drops "." and "..", so moving up goes only
        // through the parent button or the folder line.
        if (bytes.startsWith('.'))
            continue;
        struct stat st {};
        // Links are shown as what they lead to.
        const bool folderEntry = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        const QString name = fileNameFromBytes(bytes);
        // Matched on the shown name: a regular expression finds nothing in text holding the
        // lone surrogates that keep the bytes.
        const QString shown = shownFileName(name);
        // Folders are always listed, files only when at least one pattern matches. An empty
        // pattern list therefore shows folders only.
        if (!folderEntry && !std::any_of(matchers.cbegin(), matchers.cend(),
                                         [&](const QRegularExpression& r) { return r.match(shown).hasMatch(); }))
            continue;
        entries.append({name, folderEntry});
    }
    ::closedir(dir);
    // Folders sort before files. Within each group, names sort case-insensitively by their shown
    // text, and names that compare equal that way are ordered by their raw bytes, so the order is
    // total and repeatable.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        const int byName = QString::compare(shownFileName(a.name), shownFileName(b.name), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : fileNameToBytes(a.name) < fileNameToBytes(b.name);
    });
    // error is set to 0 only on success, so the caller can tell an empty folder from an unreadable
    // one.
    if (error)
        *error = 0;
    return entries;
}

RawFileDialog::RawFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode)
    : QDialog(parent), m_mode(mode)
{
    setWindowTitle(title);
    setSizeGripEnabled(true);
    resize(560, 400);
    // The grid has six rows: the folder line with the parent button, the list, the name, the type,
    // the problem text and the buttons. The rows below the folder line span all three columns.
    auto* layout = new QGridLayout(this);

    auto* lookIn = new QLabel(QStringLiteral("Suchen in:"), this);
    lookIn->setObjectName(QStringLiteral("lookInLabel"));
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QStringLiteral("folderEdit"));
    lookIn->setBuddy(m_folderEdit);
    auto* up = new QToolButton(this);
    up->setObjectName(QStringLiteral("toParentButton"));
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(QStringLiteral("Übergeordneter Ordner"));
    layout->addWidget(lookIn, 0, 0);
    layout->addWidget(m_folderEdit, 0, 1);
    layout->addWidget(up, 0, 2);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listView"));
    layout->addWidget(m_list, 1, 0, 1, 3);

    auto* nameLabel = new QLabel(QStringLiteral("Dateiname:"), this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("fileNameEdit"));
    nameLabel->setBuddy(m_nameEdit);
    layout->addWidget(nameLabel, 2, 0);
    layout->addWidget(m_nameEdit, 2, 1, 1, 2);

    auto* typeLabel = new QLabel(QStringLiteral("Dateityp:"), this);
    m_filterBox = new QComboBox(this);
    m_filterBox->setObjectName(QStringLiteral("fileTypeCombo"));
    typeLabel->setBuddy(m_filterBox);
    layout->addWidget(typeLabel, 3, 0);
    layout->addWidget(m_filterBox, 3, 1, 1, 2);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problemLabel"));
    layout->addWidget(m_problem, 4, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(
        (mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save) | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 5, 0, 1, 3);
    // With an accelerator, as in Qt's file dialog.
    if (QPushButton* open = buttons->button(QDialogButtonBox::Open))
        open->setText(QStringLiteral("&Öffnen"));
    if (QPushButton* save = buttons->button(QDialogButtonBox::Save))
        save->setText(QStringLiteral("&Speichern"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RawFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // parentOf("/") is "/", so pressing the button at the root just reloads the root.
    connect(up, &QToolButton::clicked, this, [this] { setDirectory(parentOf(m_folder)); });
    connect(m_folderEdit, &QLineEdit::returnPressed, this, [this] {
        // A typed folder is Unicode text; the shown one keeps its bytes.
        if (m_folderEdit->text() != shownFileName(m_folder))
            setDirectory(m_folderEdit->text());
    });
    // Moving the selection fills the name field through chooseItem. Activating an item
    // (double-click or Enter) enters a folder or accepts a file.
    connect(m_list, &QListWidget::itemActivated, this, &RawFileDialog::activate);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) { chooseItem(item); });
    // Changing the file type relists the current folder with the new patterns.
    connect(m_filterBox, &QComboBox::currentIndexChanged, this, [this] { refresh(); });

    // If the remembered folder no longer exists, the dialog falls back to the working folder.
    if (!setDirectory(lastFolder().isEmpty() ? workingFolder() : lastFolder()))
        setDirectory(workingFolder());
}

void RawFileDialog::setNameFilters(const QStringList& filters)
{
    m_filters = filters;
    // Signals stay blocked while the box is refilled, so currentIndexChanged does not relist once
    // per item; a single refresh follows.
    const QSignalBlocker block(m_filterBox);
    m_filterBox->clear();
    m_filterBox->addItems(filters);
    refresh();
}

bool RawFileDialog::setDirectory(const QString& folder)
{
    // A path that is not an existing folder leaves the dialog unchanged and returns false.
    if (!isFolder(folder))
        return false;
    QString clean = folder;
    // Trailing slashes are dropped, but the root stays "/". So "/home//" becomes "/home", and
    // joined and parentOf always see one form.
    while (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    m_folder = clean;
    lastFolder() = clean;
    m_folderEdit->setText(shownFileName(clean));
    refresh();
    return true;
}

void RawFileDialog::refresh()
{
    // With no type selected, which happens only while the box is empty, every file is listed.
    const QStringList patterns =
        m_filterBox->currentIndex() >= 0 ? filterPatterns(m_filterBox->currentText()) : QStringList{QStringLiteral("*")};
    int error = 0;
    const QList<FolderEntry> entries = listFolder(m_folder, patterns, &error);
    // The list's signals are blocked, so clearing it does not fire currentItemChanged and
    // overwrite the name field.
    const QSignalBlocker block(m_list);
    m_list->clear();
    // A read failure shows strerror's text, and a successful read clears any earlier message.
    m_problem->setText(error ? QStringLiteral("Der Ordner kann nicht gelesen werden: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(error)))
                             : QString());
    for (const FolderEntry& e : entries) {
        auto* item = new QListWidgetItem(
            style()->standardIcon(e.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon),
            shownFileName(e.name), m_list);
        // The item's text is for display only; the lossless name and the folder flag travel in the
        // data roles.
        item->setData(NameRole, e.name);
        item->setData(FolderRole, e.folder);
    }
}

void RawFileDialog::chooseItem(QListWidgetItem* item)
{
    // Picking a folder leaves the name field as it is; folders are entered only through activate
    // or accept.
    if (!item || item->data(FolderRole).toBool())
        return;
    selectFile(item->data(NameRole).toString());
}

void RawFileDialog::selectFile(const QString& name)
{
    m_chosen = name;
    m_nameEdit->setText(shownFileName(name));
}

void RawFileDialog::activate(QListWidgetItem* item)
{
    if (!item)
        return;
    if (item->data(FolderRole).toBool()) {
        // A folder is entered by joining its stored lossless name to the current folder.
        setDirectory(joined(m_folder, item->data(NameRole).toString()));
        return;
    }
    selectFile(item->data(NameRole).toString());
    accept();
}

QString RawFileDialog::typedName() const
{
    // The field shows a name picked in the list: its bytes, not the text shown.
    const QString text = m_nameEdit->text();
    // Once the user edits the field after picking, its text no longer equals the shown form of
    // m_chosen, and the typed text is used instead.
    return !m_chosen.isEmpty() && text == shownFileName(m_chosen) ? m_chosen : text;
}

void RawFileDialog::accept()
{
    if (!isVisible() && result() == QDialog::Accepted)
        return;  // already accepted (an Enter in the list both activates and presses the button)
    const QString name = typedName();
    // An empty field does nothing and keeps the dialog open.
    if (name.isEmpty())
        return;
    QString path = joined(m_folder, name);
    // A folder name, typed or picked, moves into that folder instead of accepting, and clears the
    // field and the remembered choice.
    if (isFolder(path)) {
        setDirectory(path);
        m_nameEdit->clear();
        m_chosen.clear();
        return;
    }
    // The suffix is added only when saving, and only when the last path part has no dot: with
    // suffix rgb, "liste" becomes "liste.rgb" while "liste.txt" stays as it is.
    if (m_mode == QFileDialog::AcceptSave && !m_defaultSuffix.isEmpty() && !name.section(u'/', -1).contains(u'.'))
        path += u'.' + m_defaultSuffix;
    // Open mode needs an existing entry that is not a folder. The message appears inside the
    // dialog, which stays open.
    if (m_fileMode == QFileDialog::ExistingFile && !isFile(path)) {
        m_problem->setText(QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(shownFileName(name)));
        return;
    }
    // A name whose folder part does not exist is refused; for example, "neu/a.rgb" where "neu" is
    // missing.
    if (!isFolder(parentOf(path))) {
        m_problem->setText(QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(shownFileName(parentOf(path))));
        return;
    }
    // m_selected is set only here, just before the dialog closes as accepted.
    m_selected = path;
    QDialog::accept();
}

QStringList RawFileDialog::selectedFiles() const
{
    // Empty until accept succeeds, and never more than one file.
    return m_selected.isEmpty() ? QStringList() : QStringList{m_selected};
}
