#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The files that a run over many files (the automatic adding, files dropped
// on a grid) could not read: at the first one the user is asked whether to
// go on, each is listed with its reason, more than 100 end the run, and at
// the end the user is offered the list. Each run writes its own list, a
// private file named "tmpAutoAdding_Errors-<unforeseeable>.txt" in the
// process's own temporary folder; it is opened with the program the desktop
// assigns to text files, else shown in a window of the program.
class UnreadFiles
{
public:
    // The caller's texts, already localised.
    struct Texts
    {
        QString failedAt; // heads the question; the file's path follows
        QString goOn;     // the question whether to read the remaining files
        QString heading;  // the list's first line
        QString tooMany;  // the whole message when more than 100 files failed
    };

    explicit UnreadFiles(Texts texts) : m_texts(std::move(texts)) {}

    // The texts of files dropped on a grid, headed by the view's own line
    // ("Folgende Audio-Dateien konnten nicht eingelesen werden:").
    static Texts dropTexts(const QString &heading);

    // A file that could not be read, with the reason the read gave (the
    // error's description, as logged). Before the user is asked, settle()
    // makes what the run did so far stay, so that nothing waits unstored
    // for the answer; false from it ends the run without a question. False
    // when the run ends here: settle() failed, the user chose to stop (the
    // file is not listed then), or more than 100 files failed.
    // The list gives the reason on the line after the file, indented;
    // listed, when given and other, on the line after it (the reading
    // helper's reason, which the log does not hold).
    bool readFailed(const QString &path, const QString &reason,
                    const std::function<bool()> &settle = {}, const QString &listed = {});

    // The reason of a read's error description as a sentence of its own:
    // the place in the program that the log adds is dropped, and a
    // description that ends with the file's path ("…: /x/a.mp3") loses it,
    // since the message names the file already.
    static QString reasonText(const QString &description, const QString &path);

    // The reason for a path that is there but names no ordinary file (a
    // pipe, a device, a folder named like a file), which is never read;
    // the path follows it.
    static QString notAFileText();

    // Files listed without a question (and counted), and lines that only
    // head or explain them. A file listed with its reason has it on the
    // next line, indented.
    void listFiles(const QStringList &paths);
    void listFile(const QString &path, const QString &reason);
    void listLines(const QStringList &lines);

    // Files listed so far.
    int files() const { return m_files; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The end of the run: when anything is listed, the list is written and
    // the user is asked whether to see it. The path of the list shown, else
    // empty (a list not wanted is removed). A list that cannot be written is
    // logged with logSuffix appended.
    QString offer(const QString &logSuffix);

    // The folder the lists are written to (the process's own); empty when
    // there is no private temporary folder.
    static QString folder();
    // The start of every list's file name.
    static QString fileNamePrefix() { return QStringLiteral("tmpAutoAdding_Errors-"); }

private:
    void start();

    Texts m_texts;
    QStringList m_lines;
    int m_files = 0;
    int m_readFailures = 0;
};
