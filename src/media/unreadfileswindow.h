#pragma once

#include "media/filelistwindow.h"

// The list of files a run could not read, shown read-only inside the
// program: where no outside program opens text files, the user still sees
// which files were left out and why.
class UnreadFilesWindow : public FileListWindow
{
    Q_OBJECT

public:
    // Reads the list from listPath (UTF-8, one line each).
    explicit UnreadFilesWindow(const QString &listPath, QWidget *owner = nullptr);

    // A window of its own for the list, shown without blocking; it ends
    // when it is closed.
    static UnreadFilesWindow *showList(const QString &listPath);

    QString listPath() const { return m_listPath; }

private:
    QString m_listPath;
};
