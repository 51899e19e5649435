// The save and the delete of the panel's entry beside another program on
// the same catalogue file: while it holds the catalogue longer than the
// engine waits, the user is told why in his words and keeps what he typed
// for the next Save; where it changed the entry since the panel read it, a
// save writes only the fields the user changed, and a field both changed is
// not overwritten without the user's word.

#include "audiofixture.h"
#include "englishtexts.h"
#include "otherprogram.h"
#include "videofixture.h"
#include "viewrows.h"

#include "views/audio/ctlaudio.h"
#include "views/video/ctlvideo.h"

#include "db/sqlitelayer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlRecord>

#include <memory>
#include <sqlite3.h>

using Answer = MessageService::Answer;

namespace {

// Picks the view class, the fixture and the table and column names a test works with. The helpers
// below branch in two ways, so whatever is not Audio is treated as Video; a third value would need
// its own branch in each of them.
enum class Kind { Audio, Video };

// One kind of view over its seeded catalogue, entry 1 in the panel.
struct Copy
{
    // Has no initial value: setUp assigns it first, and the name helpers below may be called only
    // after that.
    Kind kind;
    // Declared before the view on purpose. Members are destroyed in reverse order, so the view
    // goes first, while the catalogue it works on still exists.
    std::unique_ptr<CommonFixture> fixture;
    std::unique_ptr<CategoryViewBase> view;

    QString table() const
    {
        return kind == Kind::Audio ? QStringLiteral("tblAudioMain")
                                   : QStringLiteral("tblVideoMain");
    }
    QString titleColumn() const
    {
        return kind == Kind::Audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel");
    }
    QString genreColumn() const
    {
        return kind == Kind::Audio ? QStringLiteral("nGenre") : QStringLiteral("nVideoGenre");
    }
    // A genre the other program adds: this copy's lists do not know it.
    QString otherGenre() const { return QStringLiteral("Jazz"); }
    QString genreTable() const
    {
        return kind == Kind::Audio ? QStringLiteral("tblAudioGenre")
                                   : QStringLiteral("tblVideoGenre");
    }
    QLineEdit *title() const { return view->findChild<QLineEdit *>(QStringLiteral("txtTitel")); }
    QLineEdit *ean() const { return view->findChild<QLineEdit *>(QStringLiteral("txtEAN")); }
    QComboBox *genre() const { return view->findChild<QComboBox *>(QStringLiteral("cboGenre")); }
    RecordingMessageService &messages() const { return *fixture->messages; }

    QString stored(const QString &column) const
    {
        const QStringList r = CommonFixture::rows(
            g_conMainDB, QStringLiteral("SELECT %1 FROM %2 WHERE ID = 1").arg(column, table()));
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
    // Hands stored() a subselect in place of a column. Inside it, ID belongs to the genre table
    // and the genre column to the entry outside, so an entry with nGenre = 950 gives the text of
    // genre 950, "Jazz" once the other program has added it.
    QString storedGenre() const
    {
        return stored(QStringLiteral("(SELECT %1 FROM %2 WHERE ID = %3)")
                          .arg(kind == Kind::Audio ? QStringLiteral("AudioGenre")
                                                   : QStringLiteral("VideoGenre"),
                               genreTable(), genreColumn()));
    }
    // Calls f with the view as what it is.
    template <typename F> auto on(F f) const
    {
        // Most calls here go to members reached through the concrete class, so a generic lambda is
        // compiled once for each view. The return type is deduced from both return statements, so
        // f has to give the same type for either view. The view must be one of the two that setUp
        // creates.
        if (auto *audio = qobject_cast<ctlAudio *>(view.get()))
            return f(*audio);
        return f(*qobject_cast<ctlVideo *>(view.get()));
    }
    void save() const
    {
        on([](auto &v) { v.SaveChanges(); });
    }
    void deleteSelected() const
    {
        on([](auto &v) { v.DeleteSelected(false); });
    }
    bool dataChanged() const
    {
        return on([](auto &v) { return v.dataChanged(); });
    }
    void selectRowOf(const QString &id) const
    {
        on([&id](auto &v) { ViewRows::selectRowOf(v, id); });
    }
    // The grid's cell of the entry in the column of that caption.
    QString gridCell(const QString &caption) const
    {
        // Looks the row up by the entry's ID, since its position depends on the grid's order. "<no
        // row>" keeps a missing entry apart from an empty cell.
        qint32 row = 0;
        if (!view->GetRowFromID(row, QStringLiteral("1")))
            return QStringLiteral("<no row>");
        return view->cellByColumnName(row, caption);
    }
};

// Builds the seeded catalogue, then the view over it, then puts entry 1 in the panel; the order
// matters, as Init queries the catalogue. It returns false at the first step that fails, because
// QVERIFY can stand only in a function that returns nothing; callers wrap the call in QVERIFY and
// stop there.
bool setUp(Copy &copy, Kind kind)
{
    copy.kind = kind;
    if (kind == Kind::Audio) {
        // Held in a local until it is seeded, so a failed seed leaves copy.fixture empty.
        auto fixture = std::make_unique<AudioFixture>();
        if (!fixture->seed())
            return false;
        copy.fixture = std::move(fixture);
        copy.view = std::make_unique<ctlAudio>();
    } else {
        auto fixture = std::make_unique<VideoFixture>();
        if (!fixture->seed())
            return false;
        copy.fixture = std::move(fixture);
        copy.view = std::make_unique<ctlVideo>();
    }
    copy.view->resize(1000, 760);
    ErrPair err;
    // The queries go to AudioMain and VideoMain, whose column names become the captions gridCell
    // is asked for: the audio title is "Songtitel" here but "Liedtitel" in the table that stored()
    // reads.
    if (!copy.view->Init(kind == Kind::Audio
                             ? QStringLiteral("SELECT ID, Songtitel, Genre FROM AudioMain ORDER "
                                              "BY ID")
                             : QStringLiteral("SELECT ID, Filmtitel, Genre FROM VideoMain ORDER "
                                              "BY ID"),
                         err)) {
        qWarning("Init: %s", qPrintable(err.strErrDescr));
        return false;
    }
    copy.selectRowOf(QStringLiteral("1"));
    // Confirms that the panel really loaded entry 1. Without this, a failed selection would
    // surface later as a puzzling difference in some test.
    return copy.on([](auto &v) { return v.currentID(); }) == QLatin1String("1");
}

// Types with key events instead of setText, because QLineEdit reports textEdited for a user's
// input but not for a text set by code. The old content is selected and deleted first, so the box
// ends up holding just the new text.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

// Lets addColumn and QFETCH carry the enum in a QVariant. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(MessageService::Answer)

class tst_PanelSaves : public QObject
{
    Q_OBJECT

private:
    // The rows shared by tests that need nothing but the kind of view. It is kept out of the
    // private slots, since QtTest would otherwise run it as a test of its own.
    static void kinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

private Q_SLOTS:
    // Runs after each data row, also after one that failed. It takes back the English texts, which
    // would otherwise stay in force for the following tests, and those compare German messages.
    void cleanup() { Services::setTextProvider({}); }

    // A writer holds the catalogue (the save cannot begin), or a reader
    // (the save's commit cannot end).
    void saveOnAHeldCatalogueKeepsTheTyping_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<bool>("english");
        QTest::newRow("audio, a writer holds") << Kind::Audio << false << false;
        QTest::newRow("video, a writer holds") << Kind::Video << false << false;
        QTest::newRow("audio, a reader holds") << Kind::Audio << true << false;
        QTest::newRow("video, a reader holds") << Kind::Video << true << false;
        QTest::newRow("audio in English") << Kind::Audio << false << true;
        QTest::newRow("video in English") << Kind::Video << false << true;
    }
    void saveOnAHeldCatalogueKeepsTheTyping()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, reader);
        QFETCH(bool, english);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        if (english)
            QVERIFY(EnglishTexts::use({QFINDTESTDATA("../../resources/language/views.strings.tsv"),
                                       QFINDTESTDATA("../../resources/language/db.strings.tsv")}));
        // Taken before the other program takes hold, as the value the failed save must leave in
        // place.
        const QString before = copy.stored(copy.titleColumn());
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        // The two holds stop the save at different points, at its beginning or at its commit, yet
        // the same message, the same kept typing and the same unchanged catalogue are expected
        // from both.
        QVERIFY(reader ? other.holdReading(copy.table()) : other.hold());
        // Keeps the test from sitting through the full wait. The expected message still speaks of
        // 5 seconds, so its wording does not follow this shortened value.
        QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
        // Counts the view's requests for a new connection from here on. A held catalogue must not
        // be taken for a lost connection, so the count has to stay at 0.
        QSignalSpy restarts(copy.view.get(), &CategoryView::RestartDBConnection);
        typeInto(copy.title(), QStringLiteral("Getippt"));
        // Drops whatever was shown during the set-up, so the count below covers the save alone.
        copy.messages().shown.clear();
        copy.save();

        QCOMPARE(copy.messages().shown.size(), 1);
        // In the user's words, nothing of the engine's, and no lost
        // connection.
        const QStringList told = copy.messages().shown.last().text.split(QLatin1Char('\n'));
        QCOMPARE(told,
                 english ? QStringList({"The entry could not be saved.", "",
                                        "Reason: Another program holds the catalogue for writing; "
                                        "Tavlin waited 5 seconds for it to become free.",
                                        "", "What you entered stays here; save it again later."})
                         : QStringList({"Der Eintrag konnte nicht gespeichert werden.", "",
                                        OtherProgram::HeldReason, "",
                                        "Ihre Eingaben bleiben hier stehen; speichern Sie sie "
                                        "später noch einmal."}));
        QCOMPARE(restarts.count(), 0);
        QCOMPARE(copy.title()->text(), QStringLiteral("Getippt"));
        // The edit has to stay marked as unsaved. If the failed save cleared the mark, the next
        // Save could find nothing to write and the typing would be lost without a word.
        QVERIFY(copy.dataChanged());
        // Read while the other program still holds the catalogue: neither of the two holds keeps
        // this program from reading.
        QCOMPARE(copy.stored(copy.titleColumn()), before);

        // Once the other program lets go, the next Save stores the typing.
        QVERIFY(other.release());
        copy.messages().shown.clear();
        // Nothing is typed again before this save, so a stored "Getippt" proves that the edit
        // itself survived the failure and not merely the text in the box.
        copy.save();
        QCOMPARE(copy.messages().shown.size(), 0);
        QCOMPARE(copy.stored(copy.titleColumn()), QStringLiteral("Getippt"));
        QVERIFY(!copy.dataChanged());
    }

    // Another program holds the catalogue while the user moves to entry 2,
    // or asks for a new entry: he is told why, the panel keeps entry 1 and
    // the connection stays.
    void loadAndNewOnAHeldCatalogueSayWhy_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("creating");
        QTest::newRow("audio, load") << Kind::Audio << false;
        QTest::newRow("video, load") << Kind::Video << false;
        QTest::newRow("audio, new entry") << Kind::Audio << true;
        QTest::newRow("video, new entry") << Kind::Video << true;
    }
    void loadAndNewOnAHeldCatalogueSayWhy()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, creating);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        const QString shown = copy.title()->text();
        // Counts the entries in the catalogue. It is called before the hold and again after the
        // release, to show that a refused new entry left no row behind.
        const auto count = [&copy] {
            return CommonFixture::rows(g_conMainDB,
                                       QStringLiteral("SELECT COUNT(*) FROM ") + copy.table());
        };
        const QStringList entries = count();
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        // A new entry has to write, so a writer's hold is enough to stop it. A load only reads,
        // which a writer's hold still allows, so that case needs the exclusive hold that shuts out
        // readers too.
        QVERIFY(creating ? other.hold() : other.holdExclusive());
        QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
        QSignalSpy restarts(copy.view.get(), &CategoryView::RestartDBConnection);
        copy.messages().shown.clear();
        if (creating)
            copy.on([](auto &v) { return v.CreateNew(1); });
        else
            copy.on([](auto &v) {
                // Should entry 2 be missing from the grid, nothing is selected and no message
                // comes, so the check for exactly one message fails instead of the case passing
                // unnoticed.
                qint32 row = 0;
                if (v.GetRowFromID(row, QStringLiteral("2")))
                    v.SelSpezificRow(row);
            });

        QCOMPARE(copy.messages().shown.size(), 1);
        QCOMPARE(copy.messages().shown.first().text.split(QLatin1Char('\n')),
                 QStringList({creating ? "Der neue Eintrag konnte nicht angelegt werden."
                                       : "Der Eintrag konnte nicht geladen werden.",
                              "", OtherProgram::HeldReason}));
        QCOMPARE(restarts.count(), 0);
        QCOMPARE(copy.on([](auto &v) { return v.currentID(); }), QStringLiteral("1"));
        QCOMPARE(copy.title()->text(), shown);
        // The grid has to stand on entry 1 as well. If it stayed on entry 2 while the panel showed
        // entry 1, the user would see one entry marked and edit another.
        QCOMPARE(copy.view->rowID(copy.view->currentRow()), QStringLiteral("1"));
        // Comes before the count, because the exclusive hold would block that read as well.
        QVERIFY(other.release());
        QCOMPARE(count(), entries);
    }

    void deleteOnAHeldCatalogueSaysWhy_data() { kinds(); }
    void deleteOnAHeldCatalogueSaysWhy()
    {
        QFETCH(Kind, kind);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        QVERIFY(other.hold());
        QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
        copy.messages().shown.clear();
        copy.messages().queueAnswer(Answer::Yes); // the question before a delete
        copy.deleteSelected();
        // The entry must still be there although the user answered Yes: the hold, not the answer,
        // stopped the delete.
        QCOMPARE(copy.stored(QStringLiteral("ID")), QStringLiteral("1"));
        // Gathers the lines of all messages into one list, since the question before the delete is
        // recorded too. The checks therefore look for single lines and do not compare the whole
        // text.
        QStringList told;
        for (const RecordingMessageService::Shown &shown : std::as_const(copy.messages().shown))
            told << shown.text.split(QLatin1Char('\n'));
        QVERIFY2(told.contains(QStringLiteral("Diese Einträge wurden nicht gelöscht:")),
                 qPrintable(told.join(u'|')));
        QVERIFY2(told.contains(OtherProgram::HeldReason), qPrintable(told.join(u'|')));

        QVERIFY(other.release());
        // Selects the entry again, so the second delete does not depend on what the failed one did
        // to the selection.
        copy.selectRowOf(QStringLiteral("1"));
        copy.messages().queueAnswer(Answer::Yes);
        copy.deleteSelected();
        QCOMPARE(copy.stored(QStringLiteral("ID")), QStringLiteral("<none>"));
    }

    // Copy A changes the genre of every entry and clears the remark; copy B,
    // which shows entry 1 from before, saves a new EAN, twice.
    void saveWritesOnlyWhatTheUserChanged_data() { kinds(); }
    void saveWritesOnlyWhatTheUserChanged()
    {
        QFETCH(Kind, kind);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        const QString genreText =
            kind == Kind::Audio ? QStringLiteral("AudioGenre") : QStringLiteral("VideoGenre");
        // Added after the view was initialised, so the panel has to show a genre it could not have
        // loaded at the start.
        QVERIFY(other.exec(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (950, '%3')")
                               .arg(copy.genreTable(), genreText, copy.otherGenre())));
        // Has no WHERE, so it changes all entries. Entry 1 now differs from the panel in two
        // fields the user never touches, and a save that wrote the whole panel back would undo
        // both.
        QVERIFY(other.exec(QStringLiteral("UPDATE %1 SET %2 = 950, Bemerkung = NULL")
                               .arg(copy.table(), copy.genreColumn())));
        typeInto(copy.ean(), QStringLiteral("4006381333931"));
        copy.messages().shown.clear();
        copy.save();
        // No question is expected: the two programs changed different fields, so there is no
        // conflict to decide.
        QCOMPARE(copy.messages().shown.size(), 0);
        QCOMPARE(copy.stored(QStringLiteral("EAN")), QStringLiteral("4006381333931"));
        QCOMPARE(copy.storedGenre(), copy.otherGenre());
        QCOMPARE(copy.stored(QStringLiteral("Bemerkung")), QStringLiteral("NULL"));
        // The panel and the grid show what is stored.
        QCOMPARE(copy.genre()->currentText(), copy.otherGenre());
        QCOMPARE(copy.gridCell(QStringLiteral("Genre")), copy.otherGenre());

        // The second save tests what the first one left behind. If the panel still went by the
        // genre and remark it read at the start, this save could write them back or ask about a
        // conflict. Both numbers are valid EAN-13 codes; for 400638133394 the weighted sum is 20 +
        // 3 * 24 = 92, which gives the check digit 8.
        typeInto(copy.ean(), QStringLiteral("4006381333948"));
        copy.save();
        QCOMPARE(copy.messages().shown.size(), 0);
        QCOMPARE(copy.stored(QStringLiteral("EAN")), QStringLiteral("4006381333948"));
        QCOMPARE(copy.storedGenre(), copy.otherGenre());
        QCOMPARE(copy.stored(QStringLiteral("Bemerkung")), QStringLiteral("NULL"));
    }

    // Entries whose columns are mostly NULL, or hold values the panel shows
    // in another form: copy A changes the remark, copy B types an EAN. Every
    // other column stays as it was stored, NULL as NULL.
    void saveBesideAnotherProgramLeavesEveryOtherColumn_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("odd"); // values in forms of their own
        QTest::newRow("audio, empty song number") << Kind::Audio << "2"
                                                  << "Bewertung = 33.5, Dateigrösse = NULL";
        // The release date carries a time of day and the rating a fraction. A save that wrote back
        // a plain date would turn '2004-05-06 10:11:12' into midnight or a bare date, which the
        // comparison at the end catches.
        QTest::newRow("video, nothing but a title") << Kind::Video << "4"
                                                    << "DVDVÖ = '2004-05-06 10:11:12', "
                                                       "Bewertung = 42.5";
    }
    void saveBesideAnotherProgramLeavesEveryOtherColumn()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, id);
        QFETCH(QString, odd);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        // Runs before the entry is selected, so the panel reads these values when it loads the
        // entry and they do not count as a change by another program.
        QVERIFY(CommonFixture::exec(g_conMainDB, {QStringLiteral("UPDATE %1 SET %2 WHERE ID = %3")
                                                      .arg(copy.table(), odd, id)}));
        copy.selectRowOf(id);
        // Reads the whole row as variants keyed by column name. stored() would not do here: it
        // knows only entry 1 and returns text. A failed query or a missing row gives an empty map,
        // which is checked after the first call.
        const auto row = [&] {
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.exec(QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(copy.table(), id));
            QMap<QString, QVariant> out;
            if (q.next()) {
                for (int c = 0; c < q.record().count(); ++c)
                    out.insert(q.record().fieldName(c), q.value(c));
            }
            return out;
        };
        QMap<QString, QVariant> expected = row();
        QVERIFY(!expected.isEmpty());
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.exec(QStringLiteral("UPDATE %1 SET Bemerkung = 'von A' WHERE ID = %2")
                               .arg(copy.table(), id)));
        typeInto(copy.ean(), QStringLiteral("4006381333931"));
        copy.messages().shown.clear();
        copy.save();
        QCOMPARE(copy.messages().shown.size(), 0);
        // The remark from copy A and the EAN from copy B are the two differences allowed; the rest
        // of the map stays as it was read before either change.
        expected[QStringLiteral("Bemerkung")] = QStringLiteral("von A");
        expected[QStringLiteral("EAN")] = QStringLiteral("4006381333931");
        const QMap<QString, QVariant> stored = row();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant now = stored.value(it.key());
            // NULL and an empty text both turn into "" as strings, so the NULL state is compared
            // separately. Otherwise a save that replaced NULL with '' would pass.
            QVERIFY2(now.isNull() == it.value().isNull() && now.toString() == it.value().toString(),
                     qPrintable(it.key() + QLatin1String(": ") + now.toString()));
        }
    }

    // A save of a typed title and EAN, alone on the catalogue or after
    // another program changed the remark: inside its transaction it reads
    // of the entry's row only the columns it writes (never the pictures or
    // long texts it leaves alone), and the other program's remark stays.
    void saveReadsOnlyTheColumnsItWrites_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("beside");
        QTest::newRow("audio, alone") << Kind::Audio << false;
        QTest::newRow("video, alone") << Kind::Video << false;
        QTest::newRow("audio, beside another program") << Kind::Audio << true;
        QTest::newRow("video, beside another program") << Kind::Video << true;
    }
    void saveReadsOnlyTheColumnsItWrites()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, beside);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        // The remark as seeded, expected unchanged when no other program takes part.
        const QString remark = copy.stored(QStringLiteral("Bemerkung"));
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        if (beside)
            QVERIFY(other.exec(QStringLiteral("UPDATE %1 SET Bemerkung = 'von A' WHERE ID = 1")
                                   .arg(copy.table())));
        typeInto(copy.title(), QStringLiteral("Getippt"));
        typeInto(copy.ean(), QStringLiteral("4006381333931"));
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        QStringList statements;
        // Has SQLite report each statement as it starts on the program's own connection. The
        // callback gets the list as its context and the SQL with its placeholders not filled in;
        // simplified() reduces line breaks and runs of spaces to single spaces, so the patterns
        // below can match a statement written over several lines.
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *list, void *, void *text) {
                static_cast<QStringList *>(list)->append(
                    QString::fromUtf8(static_cast<const char *>(text)).simplified());
                return 0;
            },
            &statements);
        copy.messages().shown.clear();
        copy.save();
        // Switched off before the checks, so the test's own reads do not enter the list and SQLite
        // keeps no pointer to a local that goes away when the function returns.
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QCOMPARE(copy.messages().shown.size(), 0);
        QCOMPARE(copy.stored(copy.titleColumn()), QStringLiteral("Getippt"));
        QCOMPARE(copy.stored(QStringLiteral("Bemerkung")),
                 beside ? QStringLiteral("von A") : remark);

        // Looks for whole statements, not parts of them, and takes the first COMMIT after the
        // BEGIN. Only what lies between the two is judged; reads before the transaction or after
        // the commit, such as a reload, may fetch more columns.
        const qsizetype begin = statements.indexOf(QStringLiteral("BEGIN IMMEDIATE"));
        const qsizetype end = statements.indexOf(QStringLiteral("COMMIT"), begin);
        QVERIFY2(begin >= 0 && end > begin, qPrintable(statements.join(u'\n')));
        const QStringList save = statements.mid(begin, end - begin);
        const QRegularExpression update(
            QStringLiteral("^UPDATE %1 SET (.*) WHERE ID = \\S+$").arg(copy.table()));
        const QRegularExpression read(
            QStringLiteral("^SELECT (.*) FROM %1 WHERE ID = \\S+$").arg(copy.table()));
        QStringList written;
        for (const QString &sql : save) {
            const QRegularExpressionMatch m = update.match(sql);
            // Takes the column name from each assignment: "[EAN] = ?" is cut at the first space to
            // "[EAN]" and loses its brackets. A statement that is not the entry's UPDATE captures
            // nothing, and SkipEmptyParts then adds no name.
            for (const QString &set : m.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                written << set.section(QLatin1Char(' '), 0, 0).remove(u'[').remove(u']');
        }
        // Exactly the title and the EAN. In the rows beside another program, a remark written back
        // as well would make it three.
        QCOMPARE(written.size(), 2);
        for (const QString &sql : save) {
            const QRegularExpressionMatch m = read.match(sql);
            if (!m.hasMatch())
                continue;
            // A SELECT * fails here too: it captures "*", which is not among the written columns.
            for (const QString &column : m.captured(1).split(QStringLiteral(", ")))
                QVERIFY2(written.contains(QString(column).remove(u'[').remove(u']')),
                         qPrintable(sql));
        }
    }

    // Both copies change the title; B also types an EAN. The user is asked,
    // the title named, and his answer decides.
    void fieldBothChangedIsNotOverwrittenSilently_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("title"); // stored and shown after the save
        QTest::addColumn<QString>("ean");   // stored
        QTest::addColumn<bool>("pending");  // the panel keeps unsaved edits
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *name = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, mine", name) << kind << Answer::Yes << "Von B"
                                            << "4006381333931" << false;
            // "Theirs" gives up just the disputed title: the EAN, which the other program left
            // alone, is stored all the same.
            QTest::addRow("%s, theirs", name) << kind << Answer::No << "Von A"
                                              << "4006381333931" << false;
            // Cancel writes nothing, not even the undisputed EAN. The title in this row is what
            // the panel keeps showing; the catalogue still holds "Von A". The empty EAN stands for
            // NULL.
            QTest::addRow("%s, not yet", name) << kind << Answer::Cancel << "Von B"
                                               << "" << true;
        }
    }
    void fieldBothChangedIsNotOverwrittenSilently()
    {
        QFETCH(Kind, kind);
        QFETCH(Answer, answer);
        QFETCH(QString, title);
        QFETCH(QString, ean);
        QFETCH(bool, pending);
        Copy copy;
        QVERIFY(setUp(copy, kind));
        OtherProgram::Connection other(*copy.fixture);
        QVERIFY(other.isOpen());
        // Lands between the panel's read and its save, the moment at which an unchecked save would
        // overwrite the other program's title.
        QVERIFY(other.exec(QStringLiteral("UPDATE %1 SET %2 = 'Von A' WHERE ID = 1")
                               .arg(copy.table(), copy.titleColumn())));
        typeInto(copy.title(), QStringLiteral("Von B"));
        typeInto(copy.ean(), QStringLiteral("4006381333931"));
        copy.messages().shown.clear();
        // Queued beforehand, because the question is asked and answered inside the save call.
        copy.messages().queueAnswer(answer);
        copy.save();

        QCOMPARE(copy.messages().shown.size(), 1);
        const RecordingMessageService::Shown &asked = copy.messages().shown.first();
        QCOMPARE(asked.buttons, MessageService::Buttons::YesNoCancel);
        const QStringList lines = asked.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(1), QStringLiteral("Titel"));
        // With the field named on the second line, the fixed number of lines would be exceeded if
        // the EAN, which only this copy changed, were listed on a line of its own.
        QCOMPARE(lines.size(), 6);

        QCOMPARE(copy.stored(copy.titleColumn()), pending ? QStringLiteral("Von A") : title);
        QCOMPARE(copy.stored(QStringLiteral("EAN")), ean.isEmpty() ? QStringLiteral("NULL") : ean);
        QCOMPARE(copy.title()->text(), title);
        QCOMPARE(copy.dataChanged(), pending);
        // After Yes or No the grid must show the title that was settled on; for No that is "Von
        // A", which this view had not read before the save. After Cancel the grid is not checked.
        if (!pending)
            QCOMPARE(copy.gridCell(kind == Kind::Audio ? QStringLiteral("Songtitel")
                                                       : QStringLiteral("Filmtitel")),
                     title);
    }
};

// The application object has to exist before the tests create their widgets. qExec returns the
// number of failed tests, so the process ends with 0 only when none failed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_PanelSaves test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panelsaves.moc"
