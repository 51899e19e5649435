/*
 * Tests how a User object loads from and saves to the table tblUserSettings. Most checks are
 * driven by the field descriptor UserSettingsRecord::Fields: a value is made for a field, written
 * through User or straight into the table, and read back from the other side. Each test builds its
 * own SettingsWorld, which supplies the database file, the connection and the log that is counted
 * afterwards. The cases cover fresh, older and damaged rows, the first start hook, the handling of
 * the GUID, and the error texts when Init or Save fails.
 */
#include "settings/user.h"
#include "settingstestsupport.h"

#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/schema/tabledef.h"

#include <QRegularExpression>

using UserSettingsRecord::Field;
using UserSettingsRecord::FieldType;

namespace {

// A value of the field's type that differs from its default.
QVariant sampleValue(const Field &f)
{
    // Only the Boolean and Byte cases need the default, since their ranges are small enough for a
    // fixed value to collide with it.
    const QVariant def = UserSettingsRecord::defaultValue(f);
    switch (f.type) {
    case FieldType::Text:
        // Quotes, a backslash and non-ASCII letters show errors in quoting or encoding, and the
        // position makes each text distinct, so swapped columns are noticed.
        return QStringLiteral("Wert %1 – Ä'\"ß \\ end").arg(f.position);
    case FieldType::Boolean:
        return !def.toBool();
    case FieldType::Byte:
        // Adding 97 modulo 256 can never give the default back. A default of 200 would become 297
        // % 256 = 41.
        return QVariant::fromValue<quint8>(quint8((def.toUInt() + 97) % 256));
    case FieldType::Integer:
        // Position 117 gives -12117, which is well inside the 16 bit range and also tests the
        // sign.
        return QVariant::fromValue<qint16>(qint16(-12000 - f.position));
    case FieldType::Long:
        // Stays below the 32 bit limit of 2147483647 but is far too large for 16 bits, so a
        // narrowing on the way would be seen.
        return QVariant::fromValue<qint32>(2000000000 - f.position);
    case FieldType::Double:
        // Position 37 gives 1234.6048; the fraction would be lost if the value passed through an
        // integer.
        return 1234.5678 + f.position / 1000.0;
    }
    return {};
}

// How the database holds a property value: Booleans as -1 and 0, whole
// numbers as integers.
QVariant storedForm(const Field &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::Boolean:
        return v.toBool() ? -1 : 0;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return v.toInt();
    default:
        return v;
    }
}

QString describe(const Field &f, const QVariant &actual, const QVariant &expected)
{
    // Both values go through storedForm, so Booleans appear as -1 and 0 in the message. The last
    // two texts are filled in by one arg call, which keeps a percent marker inside the actual
    // value from being replaced by the expected one.
    return QStringLiteral("%1 (position %2): %3, expected %4")
        .arg(f.propertyName())
        .arg(f.position)
        .arg(storedForm(f, actual).toString(), storedForm(f, expected).toString());
}

// The property values of a User equal the given values, field by field.
void compareAll(const User &user, const std::function<QVariant(const Field &)> &expected)
{
    // A failing check returns from this helper only. The test is marked as failed, but the calling
    // function carries on.
    for (const Field &f : UserSettingsRecord::Fields) {
        // The GUID is generated or taken from the row, so it has no sample or default to compare
        // with; the tests check it themselves.
        if (f.position == UserSettingsRecord::GuidPosition)
            continue;
        const QVariant actual = user.value(f.position);
        const QVariant want = expected(f);
        QVERIFY2(actual == want, qPrintable(describe(f, actual, want)));
        // QVariant equality converts between number types, so a qint16 12 equals an int 12. The
        // type is therefore compared separately.
        QCOMPARE(actual.metaType(), want.metaType());
    }
}

bool insertRow(const QStringList &columns, const QVariantList &values)
{
    // Two columns ID and NickName give "(ID, NickName) VALUES (?, ?)". The values are bound, but
    // the column names go into the statement as they are, and both lists must have the same length
    // and order.
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return SettingsWorld::exec(
        QStringLiteral("INSERT INTO tblUserSettings (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
}

// 32 upper-case hex digits in groups of 8, 4, 4, 4 and 12, with braces around them. The anchors
// reject anything before or after.
const QRegularExpression GuidPattern(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    void descriptorMatchesSchema();
    void freshRowGetsEveryDefault();
    void everyFieldRoundTrips();
    void nullAndEmptyText();
    void olderLayoutLoadsDefaults_data();
    void olderLayoutLoadsDefaults();
    void storedValuesConvert_data();
    void storedValuesConvert();
    void firstStartHook_data();
    void firstStartHook();
    void rowWithOtherKey();
    void saveWithoutRowCreatesIt();
    void saveNeverWritesGuid();
    void rowWithoutGuidGetsOne();
    void failuresAreReported();
    void failingSaveKeepsStoredRow();
};

void TestUser::descriptorMatchesSchema()
{
    // The table the schema code builds has the descriptor's columns, in
    // its order and with its types.
    const QList<Schema::ColumnDef> columns = Schema::userSettingsColumns();
    // The key column ID is not part of this list; it appears only in the finished table, which is
    // why the count there is one higher.
    QCOMPARE(columns.size(), qsizetype(UserSettingsRecord::FieldCount));
    for (const Field &f : UserSettingsRecord::Fields) {
        // Positions start at 1 and list indexes at 0.
        const Schema::ColumnDef &c = columns.at(f.position - 1);
        QCOMPARE(c.name, f.columnName());
        Schema::ColKind expected = Schema::ColKind::Text;
        switch (f.type) {
        case FieldType::Text:
            expected = Schema::ColKind::Text;
            break;
        case FieldType::Boolean:
            expected = Schema::ColKind::NullableBit;
            break;
        case FieldType::Byte:
            expected = Schema::ColKind::Byte;
            break;
        case FieldType::Integer:
            expected = Schema::ColKind::Integer;
            break;
        case FieldType::Long:
            expected = Schema::ColKind::Long;
            break;
        case FieldType::Double:
            expected = Schema::ColKind::Double;
            break;
        }
        QVERIFY2(c.kind == expected, qPrintable(f.columnName()));
    }

    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // In the real table ID takes index 0, so a field's position is directly its index in the
    // record. Other tests rely on this when they call value(f.position).
    const QSqlRecord record = SettingsWorld::db().record(QStringLiteral("tblUserSettings"));
    QCOMPARE(record.count(), UserSettingsRecord::FieldCount + 1);
    QCOMPARE(record.fieldName(0), QStringLiteral("ID"));
    for (const Field &f : UserSettingsRecord::Fields)
        QCOMPARE(record.fieldName(f.position), f.columnName());
}

void TestUser::freshRowGetsEveryDefault()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    QVERIFY(SettingsWorld::rows().isEmpty());

    User user;
    int wizardRuns = 0;
    // The hook calls back into the object whose Init is still running. It uses its own ErrPair so
    // that the one passed to Init is left alone, and its Save must not lead to a second row.
    user.setFirstStartHook([&] {
        ++wizardRuns;
        // The wizard saves its choices while Init runs.
        user.setNickName(QStringLiteral("Neu"));
        ErrPair err;
        QVERIFY(user.Save(err));
    });
    ErrPair err;
    QVERIFY(user.Init(err));
    QVERIFY(!err.isSet());
    QCOMPARE(wizardRuns, 1);

    const QList<QSqlRecord> rows = SettingsWorld::rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toInt(), 1);
    QVERIFY2(GuidPattern.match(user.GUID()).hasMatch(), qPrintable(user.GUID()));
    QCOMPARE(rows[0].value(1).toString(), user.GUID());

    // Only the nickname set by the hook may differ from the defaults.
    compareAll(user, [](const Field &f) {
        return f.position == UserSettingsRecord::positionOf(QStringLiteral("NickName"))
                   ? QVariant(QStringLiteral("Neu"))
                   : UserSettingsRecord::defaultValue(f);
    });

    // A second start finds the row and a nickname: no wizard, same identity.
    User again;
    // The same counter is used again, so it stays at 1 only if this second hook is not called.
    again.setFirstStartHook([&] { ++wizardRuns; });
    QVERIFY(again.Init(err));
    QCOMPARE(wizardRuns, 1);
    QCOMPARE(again.GUID(), user.GUID());
}

void TestUser::everyFieldRoundTrips()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    const QString guid = user.GUID();

    for (const Field &f : UserSettingsRecord::Fields) {
        if (f.position != UserSettingsRecord::GuidPosition)
            QVERIFY2(user.setValue(f.position, sampleValue(f)), f.property);
    }
    // setValue must refuse the GUID position, so the identity cannot be changed through the
    // generic setter.
    QVERIFY(!user.setValue(UserSettingsRecord::GuidPosition, QStringLiteral("{X}")));
    QVERIFY(user.Save(err));

    // Stored by position, Booleans as -1 and 0.
    const QSqlRecord row = SettingsWorld::rows().value(0);
    for (const Field &f : UserSettingsRecord::Fields) {
        // The sample is the reverse of the default, so a field that defaults to true has to be
        // stored as 0 and one that defaults to false as -1.
        if (f.type == FieldType::Boolean && f.position != UserSettingsRecord::GuidPosition)
            QCOMPARE(row.value(f.position).toInt(), sampleValue(f).toBool() ? -1 : 0);
    }

    // A second object is used so that the values must come from the database and not from the
    // members of the first one.
    User reloaded;
    QVERIFY(reloaded.Init(err));
    QCOMPARE(reloaded.GUID(), guid);
    compareAll(reloaded, sampleValue);

    // The typed accessors read the same members.
    QCOMPARE(reloaded.AutoFilterAudioLimitCount(),
             sampleValue(UserSettingsRecord::field(117)).value<qint16>());
    QCOMPARE(reloaded.CD1PosY(), sampleValue(UserSettingsRecord::field(37)).toDouble());
    // Samples invert the default, so false here means that this field defaults to true.
    QCOMPARE(reloaded.AudioOutputCDList(), false);

    // The database layer reads the archive settings of the loaded object.
    QCOMPARE(DbUser::values().dvdArchivDBPath, reloaded.DVDArchivDBPath());
    QCOMPARE(DbUser::values().dvdArchivIsActive, reloaded.DVDArchivIsActive());
}

void TestUser::nullAndEmptyText()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // A row that holds only its key and identifier reads as the defaults;
    // an empty text and NULL read alike except for CoverFontName.
    QVERIFY(insertRow({QStringLiteral("ID"), QStringLiteral("GUID"), QStringLiteral("NickName"),
                       QStringLiteral("CDROMLetter")},
                      {1, QStringLiteral("{A}"), QStringLiteral("Tom"), QStringLiteral("")}));
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    // The column was left out of the INSERT and is NULL, which stands for the default. An empty
    // text in this field is a choice of its own and must survive, as the next steps show.
    QCOMPARE(user.CoverFontName(), QStringLiteral("Arial"));
    QCOMPARE(user.CDROMLetter(), QString());
    QCOMPARE(user.CD1PosY(), 7.425);
    QCOMPARE(user.CD2PosY(), 22.275);
    QCOMPARE(user.BrenvikSettings(), qint16(-1));

    QVERIFY(SettingsWorld::exec(QStringLiteral("UPDATE tblUserSettings SET CoverFontName = ''")));
    // The same object is loaded again, so Init has to replace the Arial left over from the first
    // load.
    QVERIFY(user.Init(err));
    QCOMPARE(user.CoverFontName(), QString());

    // An empty text is saved as an empty text, not as NULL.
    QVERIFY(user.Save(err));
    QVERIFY(user.Init(err));
    QCOMPARE(user.CoverFontName(), QString());
    // QString comparison treats a null and an empty string as equal, so only a look at the stored
    // row can tell whether Save wrote '' or NULL.
    QVERIFY(!SettingsWorld::rows().value(0).isNull(QStringLiteral("CoverFontName")));
}

void TestUser::olderLayoutLoadsDefaults_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("first layout (before 2.2)") << 0;
    QTest::newRow("2.2") << 22;
    QTest::newRow("2.3") << 23;
}

void TestUser::olderLayoutLoadsDefaults()
{
    QFETCH(int, version);
    SettingsWorld world;
    QVERIFY(world.makeOlderFile(version));
    const int columns = UserSettingsRecord::columnCountAt(version);
    // Makes sure at least one field is absent from the file; otherwise the default branch below
    // would never be tested.
    QVERIFY(columns < UserSettingsRecord::FieldCount);

    // Every column the file has holds a value that is not its default.
    QStringList names{QStringLiteral("ID")};
    QVariantList values{1};
    for (int position = 1; position <= columns; ++position) {
        const Field &f = UserSettingsRecord::field(position);
        names << f.columnName();
        const QVariant v = sampleValue(f);
        // The row is written past User, so the value has to be put into its database form here,
        // for example true as -1.
        values << storedForm(f, v);
    }
    QVERIFY(insertRow(names, values));

    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    compareAll(user, [&](const Field &f) {
        // The field at position columns is the last one read from the file; the next one already
        // falls back to its default.
        return f.position <= columns ? sampleValue(f) : UserSettingsRecord::defaultValue(f);
    });

    // Saving writes what the file has room for and adds no column.
    user.setNickName(QStringLiteral("Älter"));
    user.setAudioOutputCDList(false);
    QVERIFY(user.Save(err));
    const QSqlRecord row = SettingsWorld::rows().value(0);
    // One more than the fields the layout has, because ID is counted too.
    QCOMPARE(row.count(), columns + 1);
    QCOMPARE(row.value(QStringLiteral("NickName")).toString(), QStringLiteral("Älter"));
}

void TestUser::storedValuesConvert_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    // An invalid QVariant marks the rows where the stored value cannot be used. The test then
    // looks up the default of the field itself.
    QTest::addColumn<QVariant>("expected"); // invalid: the default
    QTest::addColumn<int>("errNo");         // 0: no log entry

    QTest::newRow("Boolean -1") << "AutoTagWrite" << QVariant(-1) << QVariant(true) << 0;
    QTest::newRow("Boolean 1") << "AutoTagWrite" << QVariant(1) << QVariant(true) << 0;
    QTest::newRow("Boolean text True") << "AutoTagWrite" << QVariant("True") << QVariant(true) << 0;
    QTest::newRow("Boolean text falsch")
        << "QuestionBeforDelete" << QVariant("falsch") << QVariant(false) << 0;
    // 2.5 lies exactly between 2 and 3 and goes to the even neighbour 2; rounding half up would
    // give 3.
    QTest::newRow("Byte rounds half to even")
        << "StartupModule" << QVariant(2.5) << QVariant::fromValue<quint8>(2) << 0;
    QTest::newRow("Integer from text")
        << "AutoFilterAudioLimit" << QVariant("12") << QVariant::fromValue<qint16>(12) << 0;
    QTest::newRow("number in a text column")
        << "Geburtsjahr" << QVariant(1970) << QVariant("1970") << 0;
    // From here on the stored values do not fit. Words in a Boolean or number field expect error
    // 13, and numbers outside the range of the type expect error 6.
    QTest::newRow("Boolean holding a word")
        << "AutoTagWrite" << QVariant("abc") << QVariant() << 13;
    QTest::newRow("Byte holding 300") << "AutoImportSetting" << QVariant(300) << QVariant() << 6;
    QTest::newRow("Byte holding -1") << "StartupModule" << QVariant(-1) << QVariant() << 6;
    // 40000 is above 32767, the largest value of a qint16.
    QTest::newRow("Integer beyond 16 bit")
        << "BrenvikSettings" << QVariant(40000) << QVariant() << 6;
    QTest::newRow("Double holding a word") << "CD1PosX" << QVariant("links") << QVariant() << 13;
}

void TestUser::storedValuesConvert()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QFETCH(int, errNo);

    // A file without the schema's Boolean triggers keeps whatever was stored.
    SettingsWorld world;
    QVERIFY(world.makeOlderFile(24));
    // The row is given no GUID, so Init also has to cope with that here without adding a log entry
    // of its own.
    QVERIFY(insertRow({QStringLiteral("ID"), QStringLiteral("NickName"), column},
                      {1, QStringLiteral("Tom"), stored}));

    User user;
    ErrPair err;
    // One value that does not fit costs neither the load nor the other values.
    QVERIFY(user.Init(err));
    QCOMPARE(user.NickName(), QStringLiteral("Tom"));
    const Field &f = UserSettingsRecord::field(UserSettingsRecord::positionOf(column));
    const QVariant want = expected.isValid() ? expected : UserSettingsRecord::defaultValue(f);
    // The comparison uses the position found from the column name, so one test body serves fields
    // of every type in the table of cases.
    QVERIFY2(user.value(f.position) == want, qPrintable(describe(f, user.value(f.position), want)));
    if (errNo == 0) {
        QCOMPARE(world.logEntries(), 0);
    } else {
        QCOMPARE(world.logEntries(), 1);
        // The number is padded to five digits, so error 13 is searched for as 00013 and error 6 as
        // 00006.
        QVERIFY(world.logText().contains(
            QStringLiteral("<ErrNum>%1</ErrNum>").arg(errNo, 5, 10, QLatin1Char('0'))));
        // The entry has to name the column, otherwise nobody could tell from the log which setting
        // fell back to its default.
        QVERIFY(world.logText().contains(column));
        QVERIFY(world.logText().contains(QStringLiteral("(Modul User - Function Init)")));
    }
}

void TestUser::firstStartHook_data()
{
    QTest::addColumn<bool>("rowPresent");
    QTest::addColumn<QVariant>("nickName");
    QTest::addColumn<bool>("wizard");

    QTest::newRow("empty table") << false << QVariant() << true;
    // The wizard depends on the nickname and not on the row: NULL and an empty text both count as
    // a first start, even though a row exists.
    QTest::newRow("row without nickname") << true << QVariant() << true;
    QTest::newRow("row with an empty nickname") << true << QVariant(QString("")) << true;
    QTest::newRow("row with nickname") << true << QVariant("Tom") << false;
}

void TestUser::firstStartHook()
{
    QFETCH(bool, rowPresent);
    QFETCH(QVariant, nickName);
    QFETCH(bool, wizard);

    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // For the empty table nothing is inserted and the nickname of the case is not used.
    if (rowPresent)
        QVERIFY(insertRow({QStringLiteral("ID"), QStringLiteral("NickName")}, {1, nickName}));

    User user;
    int runs = 0;
    user.setFirstStartHook([&] { ++runs; });
    ErrPair err;
    QVERIFY(user.Init(err));
    QCOMPARE(runs, wizard ? 1 : 0);

    // Without a hook the first start goes on quietly.
    User plain;
    QVERIFY(plain.Init(err));
}

void TestUser::rowWithOtherKey()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // Key 7 shows that Init takes an existing row even when there is none with key 1, instead of
    // starting a new identity.
    QVERIFY(insertRow({QStringLiteral("ID"), QStringLiteral("GUID"), QStringLiteral("NickName")},
                      {7, QStringLiteral("{SEVEN}"), QStringLiteral("Anna")}));
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    QCOMPARE(user.NickName(), QStringLiteral("Anna"));
    QCOMPARE(user.GUID(), QStringLiteral("{SEVEN}"));

    // Save writes the row with key 1; it makes it, with the same identity.
    user.setNickName(QStringLiteral("Berta"));
    QVERIFY(user.Save(err));
    const QList<QSqlRecord> rows = SettingsWorld::rows();
    // The old row is neither changed nor removed. The checks below expect the rows in key order:
    // key 1 comes first although key 7 was inserted earlier.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(0).toInt(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("GUID")).toString(), QStringLiteral("{SEVEN}"));
    QCOMPARE(rows[0].value(QStringLiteral("NickName")).toString(), QStringLiteral("Berta"));
    QCOMPARE(rows[1].value(QStringLiteral("NickName")).toString(), QStringLiteral("Anna"));

    // From now on the row with key 1 is the one loaded.
    User next;
    QVERIFY(next.Init(err));
    QCOMPARE(next.NickName(), QStringLiteral("Berta"));
}

void TestUser::saveWithoutRowCreatesIt()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // Init is deliberately not called, so Save has to create both the row and the GUID on its own.
    User user;
    user.setNickName(QStringLiteral("Carl"));
    user.setStartupModule(9); // any value of the type is stored
    ErrPair err;
    QVERIFY(user.Save(err));
    const QList<QSqlRecord> rows = SettingsWorld::rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toInt(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("NickName")).toString(), QStringLiteral("Carl"));
    QCOMPARE(rows[0].value(QStringLiteral("StartupModule")).toInt(), 9);
    QVERIFY(GuidPattern.match(rows[0].value(QStringLiteral("GUID")).toString()).hasMatch());
    // The GUID made during Save must also reach the object, or memory and file would hold
    // different identities.
    QCOMPARE(user.GUID(), rows[0].value(QStringLiteral("GUID")).toString());
}

void TestUser::saveNeverWritesGuid()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    // Changes the GUID behind the object's back. If Save wrote the GUID along with the other
    // fields, the value loaded earlier would overwrite {OTHER}.
    QVERIFY(SettingsWorld::exec(QStringLiteral("UPDATE tblUserSettings SET GUID = '{OTHER}'")));
    user.setNickName(QStringLiteral("Dora"));
    QVERIFY(user.Save(err));
    const QSqlRecord row = SettingsWorld::rows().value(0);
    QCOMPARE(row.value(QStringLiteral("GUID")).toString(), QStringLiteral("{OTHER}"));
    QCOMPARE(row.value(QStringLiteral("NickName")).toString(), QStringLiteral("Dora"));
}

void TestUser::rowWithoutGuidGetsOne()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    // The invalid QVariant is bound as NULL, so the row has a nickname but no identity.
    QVERIFY(insertRow({QStringLiteral("ID"), QStringLiteral("GUID"), QStringLiteral("NickName")},
                      {1, QVariant(), QStringLiteral("Eva")}));
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    QVERIFY(GuidPattern.match(user.GUID()).hasMatch());
    // Save is not called here: Init itself must write the new GUID to the row. Otherwise each
    // start would produce another one.
    QCOMPARE(SettingsWorld::rows().value(0).value(QStringLiteral("GUID")).toString(), user.GUID());

    User again;
    QVERIFY(again.Init(err));
    QCOMPARE(again.GUID(), user.GUID());
}

void TestUser::failuresAreReported()
{
    SettingsWorld world;
    User user;
    ErrPair err;

    // No connection.
    QVERIFY(!user.Init(err));
    QCOMPARE(err.lngErrNo, DbError::ClosedObject);
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul User - Function Init)")));
    // Cleared so that the following check sees what Save reports and not the text left by Init.
    err.clear();
    QVERIFY(!user.Save(err));
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul User - Function Save)")));
    // One entry for the failed Init and one for the failed Save.
    QCOMPARE(world.logEntries(), 2);

    // A database without the table.
    QVERIFY(world.openConnection());
    err.clear();
    QVERIFY(!user.Init(err));
    QCOMPARE(err.lngErrNo, DbError::TableNotFound);
    err.clear();
    QVERIFY(!user.Save(err));
    QCOMPARE(err.lngErrNo, DbError::TableNotFound);

    // Terminate passes nothing on and logs Save's failure a second time.
    const int before = world.logEntries();
    user.Terminate();
    QCOMPARE(world.logEntries(), before + 2);
    QVERIFY(world.logText().contains(
        QStringLiteral(" (Modul User - Function Save) (Modul User - Function Terminate)")));
}

void TestUser::failingSaveKeepsStoredRow()
{
    SettingsWorld world;
    QVERIFY(world.makeShippedFile());
    User user;
    ErrPair err;
    QVERIFY(user.Init(err));
    user.setNickName(QStringLiteral("Fritz"));
    // Puts a known, non-default nickname into the row, so that a later partial write can be told
    // from an untouched row.
    QVERIFY(user.Save(err));

    // The file refuses the update: the stored row stays whole, the object
    // keeps what was set.
    QVERIFY(SettingsWorld::exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON tblUserSettings BEGIN SELECT RAISE(ABORT, "
        "'refused'); END")));
    user.setNickName(QStringLiteral("Gerd"));
    // A second changed field shows that no part of the update got through, not just that the
    // nickname was kept.
    user.setAutoTagWrite(true);
    QVERIFY(!user.Save(err));
    // Only a number other than 0 is required, since the text and the module suffix are what this
    // case is about.
    QVERIFY(err.lngErrNo != 0);
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul User - Function Save)")));
    const QSqlRecord row = SettingsWorld::rows().value(0);
    QCOMPARE(row.value(QStringLiteral("NickName")).toString(), QStringLiteral("Fritz"));
    QCOMPARE(row.value(QStringLiteral("AutoTagWrite")).toInt(), 0);
    // The failed Save must not roll the object back to Fritz, so the caller can still try again
    // with the new values.
    QCOMPARE(user.NickName(), QStringLiteral("Gerd"));
}

// Runs the tests with a QCoreApplication and no GUI. The moc file has to be included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
