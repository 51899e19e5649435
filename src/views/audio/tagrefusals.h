#pragma once

#include <QList>
#include <QString>

class FileListWindow;
class QWidget;

// The files of a run of tag writes that kept their old tag, each with its
// reason. One file is named in the run's message; more are only counted
// there and listed in a window of their own that scrolls, so that the
// message stays within the screen however many files there are.
class TagRefusals
{
public:
    // A file that kept its tag, with the write's description of why (the
    // file's path, ": " and the reason).
    void add(const QString &path, const QString &description);
    // A file a Cancel left with its old tag (path as shown to the user).
    void addCancelled(const QString &path);
    qsizetype cancelled() const { return m_cancelled; }

    // The files refused.
    qsizetype size() const { return m_files.size() - m_cancelled; }
    bool isEmpty() const { return size() == 0; }

    // Their part of the run's message; empty when no file kept its tag.
    // Files a Cancel left are told by messageParts of the view.
    QString messagePart() const;

    // After the message: the window that lists the files, those refused
    // and those a Cancel left, shown without blocking, for more than one
    // file; null otherwise.
    FileListWindow *showList(QWidget *owner) const;

    // The window's name (its help page is found by it).
    static QString windowName() { return QStringLiteral("frmTagsNotWritten"); }

private:
    struct File
    {
        QString path;
        QString reason;
        QString description;
    };
    QList<File> m_files; // those refused, then those a Cancel left
    qsizetype m_cancelled = 0;
};
