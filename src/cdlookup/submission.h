#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The xmcd text of a submission, built from the submission form.
struct SubmissionFields
{
    QStringList toc; // the TOC line's numbers: track offsets, then the lead-out
    QString discId;
    qint16 revision = 0;
    QString artist;
    QString album;
    QString year;
    QString genre;
    QString notes;
    QList<QPair<QString, QString>> rows; // artist (may be empty) and title per track
};
QString buildSubmissionText(const SubmissionFields &fields);

// The header lines of the submission request.
QList<QPair<QByteArray, QByteArray>>
submissionHeaders(const QString &category, const QString &discId, const QString &helloHost,
                  bool test, const QString &applicationName, const QString &applicationVersion,
                  qsizetype length);

// The message for the answer's status line; "" when the submission was
// accepted. supportLine: text 38 with the support address.
QString submissionAnswerMessage(const QString &statusLine, const QString &supportLine);
