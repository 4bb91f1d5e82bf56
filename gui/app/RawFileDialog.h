#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// One entry of a folder. The name as the system gave it, kept losslessly (sequence/FileName.h):
// a name that is not UTF-8 ("lat\xe9.rgb" from an old archive) is listed and opens again.
struct FolderEntry {
    QString name;
    bool folder = false;
    bool operator==(const FolderEntry&) const = default;
};

// The entries of `folder` (a lossless name): folders first, then the files matching one of the
// wildcard patterns ("*.rgb", "*"), each group by name; names starting with a dot are left out.
// Empty with errno in *error when the folder cannot be read.
QList<FolderEntry> listFolder(const QString& folder, const QStringList& patterns, int* error = nullptr);

// The patterns of a name filter: "RGB-Sequenz (*.rgb)" gives "*.rgb".
QStringList filterPatterns(const QString& nameFilter);

// The program's file dialog for "RGB-Sequenz laden" and "speichern unter". Qt's own dialog
// (QFileSystemModel, QDir) drops every name that is not UTF-8, and a native dialog's answer
// reaches us through Qt as a decoded QString or URL; this one reads folders as bytes and hands
// back the chosen name losslessly. Its texts are German like the rest of the window.
class RawFileDialog : public QDialog {
    Q_OBJECT
public:
    RawFileDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode);

    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const { return m_filters; }
    void setDefaultSuffix(const QString& suffix) { m_defaultSuffix = suffix; }
    // ExistingFile: only an existing file is accepted; AnyFile: any name in an existing folder.
    void setFileMode(QFileDialog::FileMode mode) { m_fileMode = mode; }

    // The folder shown (lossless); false and unchanged when it cannot be read.
    bool setDirectory(const QString& folder);
    QString directory() const { return m_folder; }
    // The chosen file after acceptance, a lossless name.
    QStringList selectedFiles() const;

    // The file name field as if the user had chosen `name` (lossless) in the list.
    void selectFile(const QString& name);

    void accept() override;

private:
    void refresh();
    void activate(QListWidgetItem* item);
    void chooseItem(QListWidgetItem* item);
    QString typedName() const;

    QFileDialog::AcceptMode m_mode;
    QFileDialog::FileMode m_fileMode = QFileDialog::AnyFile;
    QStringList m_filters;
    QString m_defaultSuffix;
    QString m_folder;
    QString m_chosen;   // the lossless name picked in the list, while the field still shows it
    QString m_selected;
    QLineEdit* m_folderEdit;
    QListWidget* m_list;
    QLineEdit* m_nameEdit;
    QComboBox* m_filterBox;
    QLabel* m_problem;
};
