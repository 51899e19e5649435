// The look-up control against a loopback CDDB server and offline folders:
// the roads, the no-match handling, the user's own entry and its
// submission as the server receives it, the properties, and a host that
// reads the record by value after a look-up on a fake drive.

#include "halvaneworld.h"

#include "disctoc/mmisc.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"

namespace {

// Three track starts and the lead-out, in CD frames at 75 per second. 51337 / 75 gives 684 whole
// seconds, the figure that ends the query command and appears as the disc length in a submission.
// Expected values in many tests derive from this string, so changing it invalidates IDs, lengths
// and offsets throughout.
const QString WorkedToc = QStringLiteral("150 18265 35122 51337");
const QString Crlf = QStringLiteral("\r\n");

// Lays out a read answer as the server sends it: the 210 status line, the entry's fields, then a
// lone dot, joined by CRLF. The dot ends the entry, so the fields passed in must not contain a
// line of just a dot.
QByteArray record(const QString &category, const QString &id, const QStringList &fields)
{
    QStringList lines{QStringLiteral("210 %1 %2 CD database entry follows (until terminating `.')")
                          .arg(category, id)};
    lines << fields << QStringLiteral(".");
    return lines.join(Crlf).toLatin1();
}

// TTITLE keys count from 0 while the control's track numbers count from 1. "Guest - Second" is
// there to exercise the split into a track artist and a song name, and revision 3 is the base for
// the revision expected in the review test.
const QStringList ThreeTracks{
    QStringLiteral("# Revision: 3"), QStringLiteral("DTITLE=Artist A / Album B"),
    QStringLiteral("DYEAR=1999"),    QStringLiteral("DGENRE=Rock"),
    QStringLiteral("TTITLE0=First"), QStringLiteral("TTITLE1=Guest - Second"),
    QStringLiteral("TTITLE2=Third")};

// Reads a binary answer from the test data folder. A file that cannot be opened gives an empty
// array instead of a failure here, so a missing fixture only shows up later as a failed look-up.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TAVLIN_TEST_DATA "/disctoc/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls the private slots; a slot ending in _data fills the table for the test of the same
// name, which then runs once per row. Each test builds its own HalvaneWorld, so server answers,
// scripted dialogs and recorded messages do not carry over and the tests do not depend on their
// order.
class TestHalvane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows the plain road from start to end: one query, one read, the record split into fields,
    // and a single download notice. No dialog may open on the way.
    void exactMatch()
    {
        HalvaneWorld w;
        // The handler receives the command with plus signs for spaces, as it stands in the URL.
        // Whatever is not a query is answered as a read.
        w.cddb([](const QString &cmd) {
            if (cmd.startsWith(QStringLiteral("cddb+query+")))
                return QByteArray("200 rock 1d02aa03 Artist A / Album B");
            return record(QStringLiteral("rock"), QStringLiteral("1d02aa03"), ThreeTracks);
        });
        // The blanks around the TOC check that it is trimmed before it is split; otherwise the
        // track count and the ID would be at risk.
        auto c = w.control(QStringLiteral("  ") + WorkedToc + QStringLiteral(" "));
        // The blank matters: the hello argument separates its parts by plus signs, so a blank
        // inside the name would add a part. The expected form is Tav-lin.
        c->setApplicationName(QStringLiteral("Tav lin"));
        qint32 no = 0;
        QString descr;
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 0);
        const QList<QByteArray> targets = w.cddbTargets();
        QCOMPARE(targets.size(), 2);
        // The ID follows from the TOC. The starts fall at 2, 243 and 468 seconds; their digit sums
        // 2 + 9 + 18 make 29, or 1d. The playing time 684 - 2 = 682 is 02aa, and 03 is the number
        // of tracks. The command then lists the track count, the three starts in frames and the
        // total of 684 seconds.
        QCOMPARE(targets.at(0),
                 QByteArray("/~cddb/cddb.cgi/?cmd=cddb+query+1d02aa03+3+150+18265+35122+684"
                            "&hello=cddb+host.example+Tav-lin+2.5&proto=5"));
        // Category and ID of the read come from the query answer, and the hello part has to be the
        // same in both requests.
        QCOMPARE(targets.at(1), QByteArray("/~cddb/cddb.cgi/?cmd=cddb+read+rock+1d02aa03"
                                           "&hello=cddb+host.example+Tav-lin+2.5&proto=5"));
        const udtCDDB_Data d = c->CDDBData();
        QCOMPARE(d.strInterpret, QStringLiteral("Artist A"));
        QCOMPARE(d.strAlbumName, QStringLiteral("Album B"));
        QCOMPARE(d.strCDYear, QStringLiteral("1999"));
        QCOMPARE(d.trackUpperBound(), 2);
        // Lengths are taken from the frame difference and then cut to whole seconds. Track 2 shows
        // why the order counts: (35122 - 18265) / 75 = 224.76 gives 224, while subtracting the
        // rounded starts, 468 - 243, would give 225.
        const QStringList lengths{QStringLiteral("241"), QStringLiteral("224"),
                                  QStringLiteral("216")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(d.a2_strTrackInfos.at(i)[mintTrackNumber], QString::number(i + 1));
            QCOMPARE(d.a2_strTrackInfos.at(i)[mintTrackTime], lengths.at(i));
        }
        // The part before " - " in TTITLE1 becomes the artist of that track alone; the album
        // artist stays Artist A.
        QCOMPARE(d.a2_strTrackInfos.at(1)[mintInterpret], QStringLiteral("Guest"));
        const auto notices = w.server.requestsTo("/Services/OnlineRequest.aspx");
        QCOMPARE(notices.size(), 1);
        // The notice carries the version without its dot, 25 for 2.5, and the album title
        // percent-encoded, unlike the hello argument, which keeps the dot and replaces blanks.
        QCOMPARE(notices.at(0).query(),
                 QByteArray("ID=USER-ID&Version=25&Mode=Inform&ModeDetail=Download&Language=EN"
                            "&Module=CDDB&Keyword=Album%20B"));
        QVERIFY(w.dialogs.offered.isEmpty());
        QVERIFY(w.dialogs.formArgs.isEmpty());
    }

    // The choice counts from 1, so 2 picks the second line of the list. In the row without fuzzy
    // matching the 0 is not used, because no dialog asks for it.
    void inexactMatches_data()
    {
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("fuzzy off: first match, no dialog")
            << false << 0 << QByteArray("cmd=cddb+read+misc+aaaaaaaa");
        QTest::newRow("fuzzy on: the second chosen")
            << true << 2 << QByteArray("cmd=cddb+read+rock+bbbbbbbb");
    }
    void inexactMatches()
    {
        QFETCH(bool, fuzzy);
        QFETCH(int, choice);
        QFETCH(QByteArray, read);
        HalvaneWorld w;
        // The list uses bare line feeds here, whereas the cancelled-choice row of the no-match
        // test uses CRLF, so the parser has to cope with both.
        w.cddb([](const QString &cmd) {
            if (cmd.startsWith(QStringLiteral("cddb+query+")))
                return QByteArray(
                    "211 Found inexact matches, list follows (until terminating `.')\n"
                    "misc aaaaaaaa One / Uno\nrock bbbbbbbb Two / Dos\n.\n");
            // Splitting "cddb+read+rock+bbbbbbbb" at the plus signs gives the category at index 2
            // and the ID at index 3. The answer echoes them, so one handler serves both rows. The
            // entry has a title line and no track titles.
            return record(cmd.section(QLatin1Char('+'), 2, 2), cmd.section(QLatin1Char('+'), 3, 3),
                          {QStringLiteral("DTITLE=") + cmd.section(QLatin1Char('+'), 2, 2)});
        });
        auto c = w.control(WorkedToc);
        c->setFuzzyMatchEnabled(fuzzy);
        w.dialogs.choice = choice;
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        // The second request is the read. value(1) yields an empty array if it was not sent, so
        // the check fails cleanly instead of running past the end of the list.
        QVERIFY(w.cddbTargets().value(1).contains(read));
        QCOMPARE(w.dialogs.offered.size(), fuzzy ? 1 : 0);
        if (fuzzy)
            QCOMPARE(w.dialogs.offered.at(0),
                     (QStringList{QStringLiteral("One / Uno"), QStringLiteral("Two / Dos")}));
        // The record came from fewer tracks than the disc: it is completed.
        const udtCDDB_Data d = c->CDDBData();
        // The upper bound is the last index, so 2 means three tracks. They come from the TOC, as
        // does the 216 seconds of the third: (51337 - 35122) / 75 = 216.2.
        QCOMPARE(d.trackUpperBound(), 2);
        QCOMPARE(d.a2_strTrackInfos.at(2)[mintTrackTime], QStringLiteral("216"));
    }

    // Four different causes share one outcome: no usable entry, so the user is asked what to do. A
    // cancelled choice (0) counts as no match, and a category holding path characters is refused
    // before it can become part of a read command.
    void noMatchLeadsToTheDialog_data()
    {
        QTest::addColumn<QByteArray>("queryAnswer");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<int>("choice");
        QTest::newRow("202") << QByteArray("202 No match for disc ID 1d02aa03.") << false << 1;
        QTest::newRow("500 server error") << QByteArray("500 Command syntax error") << false << 1;
        QTest::newRow("choice cancelled")
            << QByteArray("210 x\r\nrock 1d02aa03 A / B\r\n.") << true << 0;
        QTest::newRow("hostile category") << QByteArray("200 ../x 1d02aa03 A / B") << false << 1;
    }
    void noMatchLeadsToTheDialog()
    {
        QFETCH(QByteArray, queryAnswer);
        QFETCH(bool, fuzzy);
        QFETCH(int, choice);
        HalvaneWorld w;
        w.cddb([queryAnswer](const QString &) { return queryAnswer; });
        auto c = w.control(WorkedToc);
        c->setFuzzyMatchEnabled(fuzzy);
        w.dialogs.choice = choice;
        // The scripted answers of the no-match dialog, used in order. Across these tests 0 opens
        // the form for an own entry, 1 searches online and 2 gives up.
        w.dialogs.actions = {2};
        qint32 no = 0;
        QString descr;
        // A look-up the user gives up returns false but leaves the error number at 0. Callers need
        // both values to tell this from a real failure, which sets a number.
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 0);
        // The flag handed to the dialog says whether an online search can be offered. It is false
        // here because the online search has just been made.
        QCOMPARE(w.dialogs.actionsAsked, QList<bool>{false});
        // Only the query went out. For the row with the category ../x this is the real check: no
        // read request may follow.
        QCOMPARE(w.cddbTargets().size(), 1);
    }

    // Takes the own-entry road: no match, action 0, the form, then a POST to the submit address.
    // The scripted form supplies the Own Album and Own 3 values that are later looked for in the
    // body, the record and the notice.
    void ownEntryIsSubmitted()
    {
        HalvaneWorld w;
        w.cddb([](const QString &) { return QByteArray("202 No match."); });
        w.server.on("/~cddb/submit.cgi", FakeHttpServer::text("OK", 200));
        auto c = w.control(WorkedToc);
        c->setTestSubmission(true);
        c->setGenres({QStringLiteral("Pop"), QStringLiteral("Jazz")});
        w.dialogs.actions = {0};
        // Option 0 sends the entry to the server. Typing data in directly starts the form with
        // option 1 instead, as the review test checks.
        w.dialogs.sendOption = 0;
        w.dialogs.category = QStringLiteral("folk");
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));

        QCOMPARE(w.dialogs.formArgs.size(), 1);
        const SubmitFormArgs &args = w.dialogs.formArgs.at(0);
        QCOMPARE(args.intSendOption, qint16(0));
        // A new entry starts at revision 0; only an entry that was found has its revision raised
        // by one.
        QCOMPARE(args.intRevision, qint16(0));
        QVERIFY(!args.blnFoundData);
        QCOMPARE(args.strDiscID, QStringLiteral("1d02aa03"));
        QCOMPARE(args.a1_strGenre, (QStringList{QStringLiteral("Pop"), QStringLiteral("Jazz")}));

        const auto posts = w.server.requestsTo("/~cddb/submit.cgi");
        QCOMPARE(posts.size(), 1);
        const auto &post = posts.at(0);
        QCOMPARE(post.method, QByteArray("POST"));
        // Finds a header whatever the case of its name, since HTTP header names are not
        // case-sensitive. A missing header gives an empty array, so the comparison that follows
        // fails and shows the expected value.
        const auto header = [&post](const QByteArray &name) {
            for (const auto &h : post.headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            return QByteArray();
        };
        QCOMPARE(header("Category"), QByteArray("folk"));
        QCOMPARE(header("Discid"), QByteArray("1d02aa03"));
        QCOMPARE(header("User-Email"), QByteArray("cddb@host.example"));
        // Follows from setTestSubmission(true) above.
        QCOMPARE(header("Submit-Mode"), QByteArray("test"));
        QCOMPARE(header("X-Cddbd-Note"), QByteArray("Sent by Halvane 2.5"));
        // The length must count the bytes of the encoded body. Were it too small or too large, the
        // receiver would cut the entry short or wait for more.
        QCOMPARE(header("Content-Length").toInt(), post.body.size());
        // Splitting at the line feed leaves the carriage return on each line, so the checks below
        // also prove the CRLF line ends. Offsets stand in frames after a tab, the disc length in
        // seconds.
        const QList<QByteArray> lines = post.body.split('\n');
        QVERIFY(lines.contains("# Revision: 0\r"));
        QVERIFY(lines.contains("#\t35122\r"));
        QVERIFY(lines.contains("# Disc length: 684 seconds\r"));
        QVERIFY(lines.contains("TTITLE2=Own 3\r"));
        // The EXTT line is sent although it has no value, so each field keeps its place in the
        // entry.
        QVERIFY(lines.contains("EXTT2=\r"));

        // The typed entry also becomes the control's own record, with track numbers added, so a
        // host reads it just like a downloaded one.
        const udtCDDB_Data d = c->CDDBData();
        QCOMPARE(d.strAlbumName, QStringLiteral("Own Album"));
        QCOMPARE(d.a2_strTrackInfos.at(2)[mintSongName], QStringLiteral("Own 3"));
        QCOMPARE(d.a2_strTrackInfos.at(2)[mintTrackNumber], QStringLiteral("3"));
        const auto notices = w.server.requestsTo("/Services/OnlineRequest.aspx");
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.at(0).query().contains("ModeDetail=Upload"));
        QVERIFY(notices.at(0).query().contains("Keyword=Own%20Album"));
        // A submission that was accepted shows the user no message.
        QCOMPARE(w.shownTexts(), QStringList());
    }

    // Each status has its own wording; 404 stands for codes without one of their own and falls to
    // the general text.
    void rejectedSubmissions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("500") << 500 << QStringLiteral("Missing required header information.");
        QTest::newRow("501") << 501 << QStringLiteral("Invalid header information [details].");
        QTest::newRow("404") << 404 << QStringLiteral("Unknown Responseheader.");
    }
    void rejectedSubmissions()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        HalvaneWorld w;
        // The address at the end of the message is read from the settings store, so it has to be
        // there before the look-up runs.
        w.store->setValue(AppNames::Krondel, AppNames::Krondel, QStringLiteral("SupportMail"),
                          QStringLiteral("help@example.org"));
        w.cddb([](const QString &) { return QByteArray("202 No match."); });
        w.server.on("/~cddb/submit.cgi", FakeHttpServer::text("no", status));
        // A failing notice changes nothing and sends nothing again.
        w.server.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("gone", 404));
        auto c = w.control(WorkedToc);
        w.dialogs.actions = {0};
        w.dialogs.sendOption = 0;
        // A rejected submission does not fail the look-up: the user has typed the record, so the
        // call still returns true and the refusal appears only as a message.
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        QCOMPARE(w.shownTexts().size(), 1);
        QCOMPARE(w.shownTexts().at(0),
                 message + Crlf + QStringLiteral("Bitte verständigen Sie help@example.org"));
        QCOMPARE(w.messages->shown.at(0).icon, MessageService::Icon::Critical);
        QCOMPARE(w.messages->shown.at(0).title, QStringLiteral("Halvane"));
        // A status other than 200 is an answer, not a lost connection, so nothing is repeated. The
        // notice still goes out once, even after a rejected submission.
        QCOMPARE(w.server.requestsTo("/~cddb/submit.cgi").size(), 1);
        QCOMPARE(w.server.requestsTo("/Services/OnlineRequest.aspx").size(), 1);
    }

    // Checks the question that follows a lost connection: Yes tries the submission again, No ends
    // it, and the typed record is kept either way.
    void submissionWithoutConnectionAsksAgain()
    {
        // The look-up reaches the server; by the time the user confirms the
        // form, the server is gone.
        class SwitchingDialogs : public ScriptedDialogs
        {
        public:
            ctlHalvane *control = nullptr;
            QString target;
            // Switches the server before handing on to the scripted form. This is the one moment
            // between the finished query and the submission, so the query still succeeds and only
            // the POST meets the closed port.
            QString userData(SubmitFormArgs &args) override
            {
                control->setCDDBServer(target);
                return ScriptedDialogs::userData(args);
            }
        } dialogs;
        HalvaneWorld w;
        w.cddb([](const QString &) { return QByteArray("202 No match."); });
        auto c = w.control(WorkedToc);
        const quint16 port = FakeHttpServer::closedPort();
        QVERIFY(port != 0);
        dialogs.target = QStringLiteral("127.0.0.1:%1").arg(port);
        dialogs.actions = {0};
        dialogs.sendOption = 0;
        // The dialog needs the control, and the control needs the dialog, so both links are set
        // before the look-up. The dialogs object is declared ahead of the world and the control
        // and therefore outlives them, which keeps the pointer given to the control valid.
        dialogs.control = c.get();
        c->setDialogs(&dialogs);
        // Yes brings one more attempt on the same closed port, so the same message comes a second
        // time; No then stops the loop. That accounts for exactly two messages.
        w.messages->queueAnswer(MessageService::Answer::Yes);
        w.messages->queueAnswer(MessageService::Answer::No);
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        QCOMPARE(w.messages->shown.size(), 2);
        QCOMPARE(w.shownTexts().at(0), w.shownTexts().at(1));
        QVERIFY(w.shownTexts().at(0).startsWith(
            QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden")));
        QCOMPARE(w.messages->shown.at(0).buttons, MessageService::Buttons::YesNo);
        QCOMPARE(w.messages->shown.at(0).icon, MessageService::Icon::None);
        // No notice is sent for an entry that did not reach the server.
        QCOMPARE(w.server.requestsTo("/Services/OnlineRequest.aspx").size(), 0);
        QCOMPARE(c->CDDBData().strAlbumName, QStringLiteral("Own Album"));
    }

    // The number in the second column only selects the expected wording: 22 for an answer without
    // content, 20 for an answer with an error code. Codes 401 and 402 are treated alike.
    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("readAnswer");
        QTest::addColumn<int>("text");
        QTest::newRow("empty read answer") << QByteArray() << 22;
        QTest::newRow("no such entry")
            << QByteArray("401 rock 1d02aa03 No such CD entry in database.") << 20;
        QTest::newRow("another code") << QByteArray("402 Server error.") << 20;
    }
    void readFailures()
    {
        QFETCH(QByteArray, readAnswer);
        QFETCH(int, text);
        HalvaneWorld w;
        w.cddb([readAnswer](const QString &cmd) {
            return cmd.startsWith(QStringLiteral("cddb+query"))
                       ? QByteArray("200 rock 1d02aa03 A / B")
                       : readAnswer;
        });
        auto c = w.control(WorkedToc);
        qint32 no = 0;
        QString descr;
        // Here the query has promised an entry, so a bad read is an error with number 1234, not a
        // no-match that leads to the dialog.
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 1234);
        QVERIFY(descr.startsWith(QStringLiteral("OnlineCDDB lieferte auf Detailrequest (http://")));
        QVERIFY(descr.contains(text == 22 ? QStringLiteral(") keine Ergebnisse!")
                                          : QStringLiteral(") keine korrekten Ergebnisse!")));
        // Each function that passes the error on appends its own name, the innermost first. The
        // end of the text thus shows the path the error took.
        QVERIFY(descr.endsWith(QStringLiteral(" (Modul ctlHalvane - Function QueryOnlineCDDB) "
                                              "(Modul ctlHalvane - Function QueryCDDB)")));
        QVERIFY(w.logText().contains(QStringLiteral("Function QueryOnlineCDDB")));
        QVERIFY(w.server.requestsTo("/Services/OnlineRequest.aspx").isEmpty());
    }

    // An empty answer and a server that stays silent are handled the same way: a message about the
    // connection, no error number and no question to the user.
    void noAnswer_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("empty answer") << false;
        QTest::newRow("time-out") << true;
    }
    void noAnswer()
    {
        QFETCH(bool, hang);
        HalvaneWorld w;
        FakeHttpServer::Answer a = FakeHttpServer::text(QByteArray());
        a.hang = hang;
        w.server.on("/~cddb/cddb.cgi/", a);
        auto c = w.control(WorkedToc);
        // Keeps the hanging row short. The limit has to be set before the look-up, which waits for
        // the answer.
        c->http().setTimeoutMs(300);
        qint32 no = 0;
        QString descr;
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 0);
        QCOMPARE(w.shownTexts(),
                 QStringList{QStringLiteral(
                     "Es ist scheinbar keine Internetverbindung vorhanden, oder der Server ist "
                     "nicht erreichbar.\r\nBitte stellen Sie sicher, dass Sie mit dem Internet "
                     "verbunden sind und versuchen Sie es erneut.")});
        QVERIFY(w.dialogs.actionsAsked.isEmpty());
        // The status window must be closed on the failure road as well; an early return that
        // skipped this would leave it on the screen.
        QVERIFY(!c->statusWindow().isVisible());
    }

    // Two ways a TOC can be unusable, with different results. An empty one means no disc and gives
    // a message with error number 0. A lone 150 has a start but no lead-out, so no length can be
    // worked out, and it is reported as error 1234. Neither may cause a request.
    void badDiscs()
    {
        HalvaneWorld w;
        auto none = w.control(QString());
        qint32 no = 0;
        QString descr;
        QVERIFY(!none->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 0);
        QCOMPARE(w.messages->shown.at(0).icon, MessageService::Icon::Critical);
        QVERIFY(w.shownTexts().at(0).startsWith(QStringLiteral("Es ist entweder keine CD")));

        auto single = w.control(QStringLiteral("150"));
        QVERIFY(!single->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 1234);
        QCOMPARE(descr, QStringLiteral("Toc ist fehlerhaft aufgebaut. (Modul ctlHalvane - Function "
                                       "QueryCDDB)"));
        QVERIFY(w.server.requests.isEmpty());
    }

    void reviewShowsFoundDataOnce()
    {
        HalvaneWorld w;
        w.cddb([](const QString &cmd) {
            return cmd.startsWith(QStringLiteral("cddb+query"))
                       ? QByteArray("200 rock 1d02aa03 A / B")
                       : record(QStringLiteral("rock"), QStringLiteral("1d02aa03"), ThreeTracks);
        });
        auto c = w.control(WorkedToc);
        // With this switch on, a found entry goes through the form before it is handed over, and
        // what the form returns replaces what was found.
        c->setShowData(true);
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        QCOMPARE(w.dialogs.formArgs.size(), 1);
        QVERIFY(w.dialogs.formArgs.at(0).blnFoundData);
        // The entry was read with revision 3 and is offered as 3 + 1 = 4, so a changed entry can
        // be sent as the next revision.
        QCOMPARE(w.dialogs.formArgs.at(0).intRevision, qint16(4));
        QCOMPARE(w.dialogs.formArgs.at(0).strCategory, QStringLiteral("rock"));
        QCOMPARE(w.dialogs.formArgs.at(0).udtCDDBData.strAlbumName, QStringLiteral("Album B"));
        QCOMPARE(c->CDDBData().strAlbumName, QStringLiteral("Own Album"));

        // Cancelling the review hands nothing over.
        w.dialogs.confirm = false;
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0")));
        // The record of the first look-up must not survive here, or a host that ignored the return
        // value would take old data for the current disc. The track row exists but is empty.
        QCOMPARE(c->CDDBData().a2_strTrackInfos.at(0)[mintTrackNumber], QString());

        // Typing the data in directly shows the form once, without found data.
        w.dialogs.confirm = true;
        w.dialogs.formArgs.clear();
        // The second argument goes straight to the form. Showing found data is still switched on,
        // so the count below also proves that the typed entry is not put up for review a second
        // time.
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0"), true));
        QCOMPARE(w.dialogs.formArgs.size(), 1);
        QVERIFY(!w.dialogs.formArgs.at(0).blnFoundData);
        QCOMPARE(w.dialogs.formArgs.at(0).intSendOption, qint16(1));
    }

    // Guards the lowest case. One track gives an upper bound of 0 and an empty record gives -1, so
    // a test for "greater than 0" would take this disc for not found. The found flag and the
    // revision 7 + 1 = 8 show that it is not.
    void oneTrackFoundDiscCountsAsFound()
    {
        HalvaneWorld w;
        w.cddb([](const QString &cmd) {
            return cmd.startsWith(QStringLiteral("cddb+query"))
                       ? QByteArray("200 jazz 02000201 A / B")
                       : record(QStringLiteral("jazz"), QStringLiteral("02000201"),
                                {QStringLiteral("# Revision: 7"), QStringLiteral("DTITLE=A / B"),
                                 QStringLiteral("TTITLE0=Only")});
        });
        auto c = w.control(QStringLiteral("150 20000"));
        c->setShowData(true);
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        QCOMPARE(w.dialogs.formArgs.size(), 1);
        QVERIFY(w.dialogs.formArgs.at(0).blnFoundData);
        QCOMPARE(w.dialogs.formArgs.at(0).intRevision, qint16(8));
    }

    // Covers both folder layouts. In one, a category folder holds one file per disc, named by its
    // ID. In the other, a file covers a range of first bytes, and a #FILENAME line marks each
    // entry; 1d lies between 00 and 3f, hence the file name used below.
    void offline_data()
    {
        QTest::addColumn<bool>("unixLayout");
        QTest::addColumn<bool>("fuzzy");
        QTest::newRow("unix, first match") << true << false;
        QTest::newRow("unix, choice") << true << true;
        QTest::newRow("windows, first match") << false << false;
        QTest::newRow("windows, choice") << false << true;
    }
    void offline()
    {
        QFETCH(bool, unixLayout);
        QFETCH(bool, fuzzy);
        HalvaneWorld w;
        const QString root = w.path(QStringLiteral("cddb"));
        // Writes the same entry in either layout. The file is closed when the lambda ends, so its
        // content is complete before the control searches the folder.
        const auto put = [&](const QString &category, const QString &title) {
            QDir().mkpath(root + QLatin1Char('/') + category);
            const QByteArray entry =
                "# xmcd\r\n# Revision: 2\r\nDISCID=1d02aa03\r\nDTITLE=" + title.toLatin1() +
                "\r\nTTITLE0=" + title.toLatin1() + " song\r\nPLAYORDER=\r\n";
            QFile f(root + QLatin1Char('/') + category +
                    (unixLayout ? QStringLiteral("/1d02aa03") : QStringLiteral("/00to3f")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(unixLayout ? entry : "#FILENAME=1d02aa03\n" + entry);
        };
        // rock is written before misc, yet misc is expected as the first match and at the head of
        // the list. The order comes from the category names, not from the order of creation.
        put(QStringLiteral("rock"), QStringLiteral("R / Rock"));
        put(QStringLiteral("misc"), QStringLiteral("M / Misc"));
        auto c = w.control(WorkedToc);
        c->setSearchOffline(true);
        c->setOfflineCDDBFolder(root);
        c->setOfflineCDDBFileFormatUnix(unixLayout);
        c->setFuzzyMatchEnabled(fuzzy);
        // Only counts in the fuzzy rows, where 2 selects the rock entry.
        w.dialogs.choice = 2;
        QVERIFY(c->QueryCDDB(QStringLiteral("/dev/sr0")));
        QCOMPARE(c->CDDBData().strAlbumName,
                 fuzzy ? QStringLiteral("Rock") : QStringLiteral("Misc"));
        // "R / Rock song" is split at the slash, so just the part after it is the song name.
        QCOMPARE(c->CDDBData().a2_strTrackInfos.at(0)[mintSongName],
                 fuzzy ? QStringLiteral("Rock song") : QStringLiteral("Misc song"));
        if (fuzzy)
            QCOMPARE(w.dialogs.offered.at(0),
                     (QStringList{QStringLiteral("M / Misc"), QStringLiteral("R / Rock")}));
        QVERIFY(w.server.requests.isEmpty());
        // Defaults are filled though nothing went to a server.
        QCOMPARE(c->ApplicationName(), QStringLiteral("Halvane"));
        QCOMPARE(c->ApplicationVersion(), QStringLiteral("2.5"));
        QVERIFY(!c->CDDBServer().isEmpty());
    }

    // A missing folder and a folder without a match differ: the first is a setup error with its
    // own number, 12345, and asks nothing; the second is an ordinary no-match that goes to the
    // dialog.
    void offlineWithoutRootOrMatch()
    {
        HalvaneWorld w;
        auto c = w.control(WorkedToc);
        c->setSearchOffline(true);
        qint32 no = 0;
        QString descr;
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 12345);
        QVERIFY(descr.startsWith(
            QStringLiteral("Der eingestellte OfflineCDDB-Ordner ist nicht vorhanden.")));
        QVERIFY(w.dialogs.actionsAsked.isEmpty());

        // No entry offline: the dialog offers the online search, which
        // finds nothing either and asks again without it.
        QDir().mkpath(w.path(QStringLiteral("empty/rock")));
        c->setOfflineCDDBFolder(w.path(QStringLiteral("empty")));
        w.cddb([](const QString &) { return QByteArray("202 No match."); });
        w.dialogs.actions = {1, 2};
        // Both outputs still hold the values of the failed call; clearing them makes the check for
        // 0 below meaningful.
        no = 0;
        descr.clear();
        QVERIFY(!c->QueryCDDB(QStringLiteral("/dev/sr0"), false, no, descr));
        QCOMPARE(no, 0);
        QCOMPARE(w.dialogs.actionsAsked, (QList<bool>{true, false}));
        // The single query shows that the server was contacted only after action 1 was chosen, not
        // during the offline search.
        QCOMPARE(w.cddbTargets().size(), 1);
    }

    // Uses a bare control, so its defaults can be seen without the setup that w.control does. The
    // world is still needed, because the message checked below is recorded there.
    void properties()
    {
        HalvaneWorld w;
        ctlHalvane c;
        c.setApplicationName(QStringLiteral(" My App "));
        c.setApplicationVersion(QStringLiteral(" 2 beta "));
        // Outer blanks are trimmed and inner ones replaced, by a hyphen in the name but by an
        // underscore in the version.
        QCOMPARE(c.ApplicationName(), QStringLiteral("My-App"));
        QCOMPARE(c.ApplicationVersion(), QStringLiteral("2_beta"));
        // Before a look-up the record is empty, and the bound of -1 makes a loop from 0 to the
        // bound run zero times.
        QCOMPARE(c.CDDBData().trackUpperBound(), -1);
        QCOMPARE(c.CDDBData().strAlbumName, QString());
        qint32 no = 0;
        QString descr;
        // Without a product-search host nothing is sent: the search ends
        // with the no-connection message and no error.
        QVERIFY(c.QueryMiniCover(QStringLiteral("Album"), true, no, descr));
        QCOMPARE(no, 0);
        QCOMPARE(w.messages->shown.size(), 1);
        QCOMPARE(c.SearchLanguage(), QStringLiteral("DE"));
        QVERIFY(!c.CDDBDataExtended().blnLoaded);
        // Fixes the width of a track row at four fields. Hosts index the rows by position, so a
        // changed width would affect them too.
        QCOMPARE(mintCDDBTrackArrayZahl + 1, 4);
    }

    void hostReadsTheRecordByValue()
    {
        // The drive answers READ TOC with the bytes of a real three-track
        // disc; the host copies the record and keeps it after the control
        // is gone.
        HalvaneWorld w;
        w.cddb([](const QString &cmd) {
            return cmd.startsWith(QStringLiteral("cddb+query"))
                       ? QByteArray("200 rock 1d02aa03 A / B")
                       : record(QStringLiteral("rock"), QStringLiteral("1d02aa03"), ThreeTracks);
        });
        class Drive : public TocTransport
        {
        public:
            // Answers format 0 with the stored bytes and refuses other formats, so the look-up has
            // to manage with the plain TOC. The device name is noted to prove that the path given
            // to QueryCDDB reaches the drive.
            bool readTocPmaAtip(const QString &device, quint8 format, quint16,
                                QByteArray &answer) override
            {
                devices << device;
                answer = format == 0 ? fixture(QStringLiteral("toc_3_tracks.bin")) : QByteArray();
                return format == 0;
            }
            QStringList devices;
        };
        // Shared between the test and the factory, so the recorded device names can still be read
        // after the control has been deleted.
        auto drive = std::make_shared<Drive>();
        QWidget host;
        auto *halvane = new ctlHalvane(&host);
        // Replaces the way to the drive with a single one that runs over the fake transport. It
        // has to be set before the look-up, or the control would turn to real hardware.
        halvane->setPimbrelFactory([drive] {
            return std::make_unique<AnalysePimbrel>(
                std::vector<PimbrelWayFactory>{[drive] { return std::make_unique<cSGIO>(drive); }});
        });
        halvane->setDialogs(&w.dialogs);
        halvane->setApplicationName(QStringLiteral("Tavlin V2"));
        halvane->setApplicationVersion(QStringLiteral("2.5"));
        halvane->setUserID(QStringLiteral("GUID"));
        halvane->setCDDBServer(QStringLiteral("127.0.0.1:%1").arg(w.server.port()));
        halvane->setGenres({QStringLiteral("Rock")});
        halvane->setSearchOffline(false);
        halvane->setFuzzyMatchEnabled(true);
        halvane->setShowData(false);
        halvane->setSearchLanguage(QStringLiteral("DE"));
        qint32 no = 0;
        QString descr;
        QVERIFY(halvane->QueryCDDB(QStringLiteral("/dev/sr1"), false, no, descr));
        udtCDDB_Data copy = halvane->CDDBData();
        // The copy is taken first, and the checks after this line read only the copy. Deleting a
        // child widget also removes it from its parent, so the host does not delete it again.
        delete halvane;
        QCOMPARE(drive->devices, QStringList{QStringLiteral("/dev/sr1")});
        QCOMPARE(copy.strInterpret, QStringLiteral("Artist A"));
        QCOMPARE(copy.a2_strTrackInfos.size(), 3);
        // The same 241 seconds as for the TOC given as text, this time worked out from the bytes
        // of the drive.
        QCOMPARE(copy.a2_strTrackInfos.at(0)[mintTrackTime], QStringLiteral("241"));
        QCOMPARE(copy.a2_strTrackInfos.at(2)[mintSongName], QStringLiteral("Third"));
        QVERIFY(w.cddbTargets().at(0).contains("hello=cddb+host.example+Tavlin-V2+2.5"));
    }
};

// Supplies main and runs the slots. The moc file has to be included below because a class with
// Q_OBJECT is declared in a source file here, and without its generated code the program would not
// link.
QTEST_MAIN(TestHalvane)
#include "tst_halvane.moc"
