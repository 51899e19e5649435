/*
 * Turns one macro list of settings into a compile-time array of field descriptions and offers
 * look-ups over it. A user of the list passes in a macro of its own and gets one piece of code per
 * row; here that is an array entry, in the User class a member, a pair of accessors and a switch
 * case. A compile-time check makes sure that the rows are numbered without gaps, which lets
 * field() find an entry by simple indexing. defaultValue() turns the default's text into a typed
 * value, and columnCountAt() derives the size of older layouts from the same rows.
 */
#pragma once

// The settings record: the one row of tblUserSettings in "UserSettings.db".
//
// This table is the single description of the row. The settings object
// (settings/user.h) generates its properties, its loading and its saving
// from it, and the schema code of the user-settings database builds the
// table's columns from it, so the three cannot drift apart. It depends on
// QtCore only, so any layer may include it without linking anything.
//
// The row is read and written by column position: position 0 is the key
// "ID" (always 1), positions 1 to 135 the fields below, in this order. A
// column inserted, removed or moved would shift every later field onto the
// wrong property; new fields are only ever appended.
//
// X(position, Property, Column, Type, Default, Width, AddedIn)
//   Property  name of the User property that mirrors the field
//   Column    column name (differs from the property at 117 to 119)
//   Type      Text, Boolean, Byte (0..255), Integer (16 bit), Long (32 bit),
//             Double
//   Default   what a NULL field reads as, written as text: "" (empty text),
//             "Arial", a number, "True" or "False"
//   Width     most characters of a text column (0 for other types)
//   AddedIn   0 for the columns of the first layout; 22, 23, 24 for the
//             columns that the upgrade to version 2.2, 2.3, 2.4 appends
//
// GUID (position 1) is read-only for the program and listed on its own.
//
// Numbering from number blocks (122 to 124) starts off, as it does for an
// upgraded catalogue: a new user has no block yet, and with it on every
// new-entry wizard that offers a block would tell him that the numbering
// he "chose" in the settings is being switched off.
#define TAVLIN_USER_SETTINGS_KEYFIELDS(X) X(1, GUID, GUID, Text, "", 38, 0)

// A new row goes at the end with the next position, and FieldCount has to grow with it. The row
// that was last then needs a trailing backslash, or the macro ends there. Do not put a // remark
// between the rows: continued lines are joined before comments are removed, so it would swallow
// everything after it. The property name also becomes a method and, with "set" and "m_" in front,
// two more names in User, so it must be a valid identifier that the class does not use yet.
#define TAVLIN_USER_SETTINGS_FIELDS(X)                                                             \
    X(2, FullName, FullName, Text, "", 255, 0)                                                     \
    X(3, Code, Code, Text, "", 255, 0)                                                             \
    X(4, NickName, NickName, Text, "", 255, 0)                                                     \
    X(5, Geburtsjahr, Geburtsjahr, Text, "", 255, 0)                                               \
    X(6, Bundesland, Bundesland, Text, "", 255, 0)                                                 \
    X(7, Land, Land, Text, "", 255, 0)                                                             \
    X(8, LastOpenPathAudio, LastOpenPathAudio, Text, "", 255, 0)                                   \
    X(9, LastOpenPathVideo, LastOpenPathVideo, Text, "", 255, 0)                                   \
    X(10, LastOpenPathCover, LastOpenPathCover, Text, "", 255, 0)                                  \
    X(11, CDROMLetter, CDROMLetter, Text, "", 255, 0)                                              \
    X(12, DVDROMLetter, DVDROMLetter, Text, "", 255, 0)                                            \
    X(13, AutoImportSetting, AutoImportSetting, Byte, "0", 0, 0)                                   \
    X(14, AudioTagBytes, AudioTagBytes, Long, "5000", 0, 0)                                        \
    X(15, CDDBServer, CDDBServer, Text, "", 255, 0)                                                \
    X(16, FuzzyMatchEnabled, FuzzyMatchEnabled, Boolean, "False", 0, 0)                            \
    X(17, AutoTagWrite, AutoTagWrite, Boolean, "False", 0, 0)                                      \
    X(18, AutoCreateAudioFilter, AutoCreateAudioFilter, Boolean, "True", 0, 0)                     \
    X(19, PrintOverExcel, PrintOverExcel, Boolean, "False", 0, 0)                                  \
    X(20, CDFrontEinfachDrucken, CDFrontEinfachDrucken, Boolean, "True", 0, 0)                     \
    X(21, QuestionBeforDelete, QuestionBeforDelete, Boolean, "True", 0, 0)                         \
    X(22, TrackSubFolders, TrackSubFolders, Boolean, "True", 0, 0)                                 \
    X(23, UseWinAmp4Audio, UseWinAmp4Audio, Boolean, "False", 0, 0)                                \
    X(24, UseDefault4Audio, UseDefault4Audio, Boolean, "True", 0, 0)                               \
    X(25, UseUserPlayer4Audio, UseUserPlayer4Audio, Boolean, "False", 0, 0)                        \
    X(26, UserPlayerPath4Audio, UserPlayerPath4Audio, Text, "", 255, 0)                            \
    X(27, UseWinAmp4Video, UseWinAmp4Video, Boolean, "False", 0, 0)                                \
    X(28, UseDefault4Video, UseDefault4Video, Boolean, "True", 0, 0)                               \
    X(29, UseUserPlayer4Video, UseUserPlayer4Video, Boolean, "False", 0, 0)                        \
    X(30, UserPlayerPath4Video, UserPlayerPath4Video, Text, "", 255, 0)                            \
    X(31, UserPlayerPath4DVD, UserPlayerPath4DVD, Text, "", 255, 0)                                \
    X(32, AutoSyncDVDArchiv, AutoSyncDVDArchiv, Boolean, "False", 0, 0)                            \
    X(33, AutoActivateMultiChange, AutoActivateMultiChange, Boolean, "False", 0, 0)                \
    X(34, PrintCutLines, PrintCutLines, Boolean, "False", 0, 0)                                    \
    X(35, PrintCoverName, PrintCoverName, Boolean, "False", 0, 0)                                  \
    X(36, CD1PosX, CD1PosX, Double, "10.5", 0, 0)                                                  \
    X(37, CD1PosY, CD1PosY, Double, "7.425", 0, 0)                                                 \
    X(38, CD2PosX, CD2PosX, Double, "10.5", 0, 0)                                                  \
    X(39, CD2PosY, CD2PosY, Double, "22.275", 0, 0)                                                \
    X(40, CoverFontName, CoverFontName, Text, "Arial", 255, 0)                                     \
    X(41, CoverFontSize, CoverFontSize, Byte, "14", 0, 0)                                          \
    X(42, CoverFontBold, CoverFontBold, Boolean, "False", 0, 0)                                    \
    X(43, CoverFontItalic, CoverFontItalic, Boolean, "False", 0, 0)                                \
    X(44, CoverPrinter, CoverPrinter, Text, "", 255, 0)                                            \
    X(45, UserDataHasChanged, UserDataHasChanged, Boolean, "False", 0, 0)                          \
    X(46, BrenvikSettings, BrenvikSettings, Integer, "-1", 0, 0)                                   \
    X(47, SortColAudioView, SortColAudioView, Text, "", 255, 0)                                    \
    X(48, SortColAudioExport, SortColAudioExport, Text, "", 255, 0)                                \
    X(49, SortColAudioPrint, SortColAudioPrint, Text, "", 255, 0)                                  \
    X(50, SortColVideoView, SortColVideoView, Text, "", 255, 0)                                    \
    X(51, SortColVideoExport, SortColVideoExport, Text, "", 255, 0)                                \
    X(52, SortColVideoPrint, SortColVideoPrint, Text, "", 255, 0)                                  \
    X(53, ShowVerleihErinnerungOnStartup, ShowVerleihErinnerungOnStartup, Boolean, "True", 0, 0)   \
    X(54, SortColDVDArchivView, SortColDVDArchivView, Text, "", 255, 0)                            \
    X(55, NewTippsAudioShow, NewTippsAudioShow, Boolean, "True", 0, 0)                             \
    X(56, NewTippsVideoShow, NewTippsVideoShow, Boolean, "True", 0, 0)                             \
    X(57, NewTippsCoverShow, NewTippsCoverShow, Boolean, "True", 0, 0)                             \
    X(58, NewCoverUseMirelleName, NewCoverUseMirelleName, Boolean, "True", 0, 0)                   \
    X(59, NewAudioShowCDDBDataBeforeUse, NewAudioShowCDDBDataBeforeUse, Boolean, "True", 0, 0)     \
    X(60, NewAudioAutoFilterUseInterpretAndAlbum, NewAudioAutoFilterUseInterpretAndAlbum, Boolean, \
      "True", 0, 0)                                                                                \
    X(61, NewAudioAutoCreateCover, NewAudioAutoCreateCover, Boolean, "False", 0, 0)                \
    X(62, NewVideoUseAutoAddingFileName, NewVideoUseAutoAddingFileName, Boolean, "True", 0, 0)     \
    X(63, NewVideoAutoCreateCover, NewVideoAutoCreateCover, Boolean, "False", 0, 0)                \
    X(64, CoverLinkShowOnlyUnlinked, CoverLinkShowOnlyUnlinked, Boolean, "False", 0, 0)            \
    X(65, CoverLinkTippsShow, CoverLinkTippsShow, Boolean, "True", 0, 0)                           \
    X(66, NewAudioSearchOfflineCDDB, NewAudioSearchOfflineCDDB, Boolean, "False", 0, 0)            \
    X(67, NewVideoSearchOfflineBrenvik, NewVideoSearchOfflineBrenvik, Boolean, "False", 0, 0)      \
    X(68, StartupModule, StartupModule, Byte, "1", 0, 0)                                           \
    X(69, AutoSearchUpdateTavlin, AutoSearchUpdateTavlin, Boolean, "True", 0, 0)                   \
    X(70, UseWinAmp4AudioCD, UseWinAmp4AudioCD, Boolean, "False", 0, 0)                            \
    X(71, UseDefault4AudioCD, UseDefault4AudioCD, Boolean, "True", 0, 0)                           \
    X(72, UseUserPlayer4AudioCD, UseUserPlayer4AudioCD, Boolean, "False", 0, 0)                    \
    X(73, UserPlayerPath4AudioCD, UserPlayerPath4AudioCD, Text, "", 255, 0)                        \
    X(74, UseWinAmp4VideoCD, UseWinAmp4VideoCD, Boolean, "False", 0, 0)                            \
    X(75, UseDefault4VideoCD, UseDefault4VideoCD, Boolean, "True", 0, 0)                           \
    X(76, UseUserPlayer4VideoCD, UseUserPlayer4VideoCD, Boolean, "False", 0, 0)                    \
    X(77, OfflineCDDBFolder, OfflineCDDBFolder, Text, "", 255, 0)                                  \
    X(78, OfflineCDDBTypeUnix, OfflineCDDBTypeUnix, Boolean, "False", 0, 0)                        \
    X(79, OfflineBrenvikPath, OfflineBrenvikPath, Text, "", 255, 0)                                \
    X(80, AutoLoadCDCoverAndEAN, AutoLoadCDCoverAndEAN, Boolean, "True", 0, 0)                     \
    X(81, AutoCreateDVDNumbers, AutoCreateDVDNumbers, Boolean, "True", 0, 0)                       \
    X(82, DVDArchivTemplate, DVDArchivTemplate, Text, "", 255, 0)                                  \
    X(83, DVDArchivDBPath, DVDArchivDBPath, Text, "", 255, 0)                                      \
    X(84, DVDArchivIsActive, DVDArchivIsActive, Boolean, "True", 0, 0)                             \
    X(85, AutoFilterAudioAutoSync, AutoFilterAudioAutoSync, Boolean, "True", 0, 0)                 \
    X(86, AutoFilterVideoAutoSync, AutoFilterVideoAutoSync, Boolean, "True", 0, 0)                 \
    X(87, AutoFilterDVDArchivAutoSync, AutoFilterDVDArchivAutoSync, Boolean, "True", 0, 0)         \
    X(88, ExportHTMLTemplateAudio, ExportHTMLTemplateAudio, Text, "", 255, 0)                      \
    X(89, ExportHTMLTemplateVideo, ExportHTMLTemplateVideo, Text, "", 255, 0)                      \
    X(90, ExportHTMLFastJump, ExportHTMLFastJump, Boolean, "True", 0, 0)                           \
    X(91, ExportHTMLPaging, ExportHTMLPaging, Boolean, "True", 0, 0)                               \
    X(92, ExportHTMLPagingElements, ExportHTMLPagingElements, Integer, "100", 0, 0)                \
    X(93, ExportHTMLCDPrint, ExportHTMLCDPrint, Boolean, "False", 0, 0)                            \
    X(94, ExportHTMLCDPrintDetails, ExportHTMLCDPrintDetails, Boolean, "False", 0, 0)              \
    X(95, ExportHTMLDVDDetails, ExportHTMLDVDDetails, Boolean, "True", 0, 0)                       \
    X(96, ExportHTMLDVDPersonalDetails, ExportHTMLDVDPersonalDetails, Boolean, "True", 0, 0)       \
    X(97, ExportExcelHeader, ExportExcelHeader, Boolean, "True", 0, 0)                             \
    X(98, ExportExcelHeaderText, ExportExcelHeaderText, Text, "", 255, 0)                          \
    X(99, ExportExcelColBorder, ExportExcelColBorder, Boolean, "True", 0, 0)                       \
    X(100, ExportExcelRowBorder, ExportExcelRowBorder, Boolean, "True", 0, 0)                      \
    X(101, ExportExcelRowHighlighting, ExportExcelRowHighlighting, Boolean, "True", 0, 0)          \
    X(102, PrintLLTemplateAudio, PrintLLTemplateAudio, Text, "", 255, 0)                           \
    X(103, PrintLLTemplateVideo, PrintLLTemplateVideo, Text, "", 255, 0)                           \
    X(104, PrintExcelHeader, PrintExcelHeader, Boolean, "True", 0, 0)                              \
    X(105, PrintExcelHeaderText, PrintExcelHeaderText, Text, "", 255, 0)                           \
    X(106, PrintExcelColBorder, PrintExcelColBorder, Boolean, "True", 0, 0)                        \
    X(107, PrintExcelRowBorder, PrintExcelRowBorder, Boolean, "True", 0, 0)                        \
    X(108, PrintExcelRowHighlighting, PrintExcelRowHighlighting, Boolean, "True", 0, 0)            \
    X(109, PrintExcelPrintPageNo, PrintExcelPrintPageNo, Boolean, "True", 0, 0)                    \
    X(110, PrintExcelOrientation, PrintExcelOrientation, Byte, "0", 0, 0)                          \
    X(111, NeuVideoDiscInsertInfoShow, NeuVideoDiscInsertInfoShow, Boolean, "True", 0, 22)         \
    X(112, AudioOutputDigitalTracksCDList, AudioOutputDigitalTracksCDList, Boolean, "True", 0, 22) \
    X(113, AudioOutputMinDigitalTracksPerAlbum, AudioOutputMinDigitalTracksPerAlbum, Byte, "0", 0, \
      22)                                                                                          \
    X(114, AudioModuleIsActive, AudioModuleIsActive, Boolean, "True", 0, 22)                       \
    X(115, VideoModuleIsActive, VideoModuleIsActive, Boolean, "True", 0, 22)                       \
    X(116, CoverModuleIsActive, CoverModuleIsActive, Boolean, "True", 0, 22)                       \
    X(117, AutoFilterAudioLimitCount, AutoFilterAudioLimit, Integer, "500", 0, 22)                 \
    X(118, AutoFilterVideoLimitCount, AutoFilterVideoLimit, Integer, "500", 0, 22)                 \
    X(119, AutoFilterDVDArchivLimitCount, AutoFilterDVDArchivLimit, Integer, "500", 0, 22)         \
    X(120, AutoCreateCDNumbers, AutoCreateCDNumbers, Boolean, "True", 0, 22)                       \
    X(121, AutoCreateDVDArchivNumbers, AutoCreateDVDArchivNumbers, Boolean, "True", 0, 22)         \
    X(122, AutoCreateCDNumbersFromBlocks, AutoCreateCDNumbersFromBlocks, Boolean, "False", 0, 22)  \
    X(123, AutoCreateDVDNumbersFromBlocks, AutoCreateDVDNumbersFromBlocks, Boolean, "False", 0, 22) \
    X(124, AutoCreateDVDArchivNumbersFromBlocks, AutoCreateDVDArchivNumbersFromBlocks, Boolean,    \
      "False", 0, 22)                                                                               \
    X(125, DVDArchivManagesDVDModule, DVDArchivManagesDVDModule, Byte, "0", 0, 22)                 \
    X(126, AudioOutputTimeFormat, AudioOutputTimeFormat, Byte, "1", 0, 22)                         \
    X(127, VideoOutputTimeFormat, VideoOutputTimeFormat, Byte, "1", 0, 22)                         \
    X(128, NewTippsDVDArchivShow, NewTippsDVDArchivShow, Boolean, "True", 0, 23)                   \
    X(129, NewDVDArchivAutoCreateCover, NewDVDArchivAutoCreateCover, Boolean, "True", 0, 23)       \
    X(130, ExportHTMLTemplateDVDArchiv, ExportHTMLTemplateDVDArchiv, Text, "", 50, 23)             \
    X(131, PrintLLTemplateDVDArchiv, PrintLLTemplateDVDArchiv, Text, "", 50, 23)                   \
    X(132, DVDArchivOutputTimeFormat, DVDArchivOutputTimeFormat, Byte, "1", 0, 23)                 \
    X(133, SortColDVDArchivExport, SortColDVDArchivExport, Text, "", 50, 23)                       \
    X(134, SortColDVDArchivPrint, SortColDVDArchivPrint, Text, "", 50, 23)                         \
    X(135, AudioOutputCDList, AudioOutputCDList, Boolean, "True", 0, 24)

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <array>

namespace UserSettingsRecord {

// The enumerator names are also the words in the Type column of the list, and they are pasted onto
// TAVLIN_USER_CPPTYPE_ in the User class, so renaming one means changing all three places. A new
// type also needs its own case in defaultValue(), toStored and convertStored; the last of these
// would otherwise handle it as a 32-bit whole number.
enum class FieldType { Text, Boolean, Byte, Integer, Long, Double };

// One row of the list as constant data. The entry macro fills the members by order, not by name,
// so moving a member here without changing the macro would put values into the wrong place or fail
// to compile. The pointers refer to string literals, which live for the whole run, so a Field can
// be copied freely and owns nothing.
struct Field
{
    // Equal to the column's index in the table, and one more than the entry's index in Fields.
    int position;
    const char *property;
    // Loading and saving reach a field through its position and take the column's real name from
    // the table. This name appears in the messages for values that do not convert, and
    // positionOf() searches for it.
    const char *column;
    // Selects the conversion in both directions: the range and rounding when a value is loaded,
    // and the form in which it is written.
    FieldType type;
    // Kept as text for all types so that one macro column can serve them; defaultValue() does the
    // parsing. Numbers need a decimal point here, whatever the user's locale.
    const char *defaultText;
    int width;
    // Because later versions only append columns, this value never falls from one row to the next.
    // A count of the fields up to a version is therefore also the last position that version has.
    int addedIn;

    // Both accessors build a new QString at each call, so a loop that needs the name repeatedly
    // should keep it.
    QString propertyName() const { return QString::fromLatin1(property); }
    QString columnName() const { return QString::fromLatin1(column); }
};

// Plain character pointers, because the constants are meant to exist at compile time and a QString
// could not be constexpr here; callers convert them when they build SQL.
inline constexpr const char *TableName = "tblUserSettings";
// Unlike the fields, which are reached by position, the key is addressed by this name in the WHERE
// and ORDER BY clauses, so the table's column must really be called this.
inline constexpr const char *KeyColumn = "ID";
// The key has no entry in Fields, so this position must not be passed to field().
inline constexpr int KeyPosition = 0;
// Loading prefers the row with this key but accepts another; saving writes only to this one and
// creates it when it is missing.
inline constexpr int KeyValue = 1;
// Marks where the loops start: loading begins at this position, saving one after it, which is what
// keeps the stored identifier from being overwritten.
inline constexpr int GuidPosition = 1;
// Positions 1 to FieldCount hold fields.
inline constexpr int FieldCount = 135;

// Turns one row into an initialiser. The row for position 36 becomes Field{36, "CD1PosX",
// "CD1PosX", FieldType::Double, "10.5", 0, 0}, with the names made into literals by the #
// operator, while the default already is one. The closing comma joins the rows, and C++ allows it
// after the last one too.
#define TAVLIN_USER_SETTINGS_FIELD_ENTRY(pos, prop, col, type, def, width, since)                  \
    Field{pos, #prop, #col, FieldType::type, def, width, since},

// The outer braces belong to std::array, the inner ones to the plain array inside it. The
// key-field list has to come first, so that GUID gets index 0 and position 1; its single row and
// the 134 that follow make up FieldCount. One row more than FieldCount does not compile, because
// there are too many initialisers. One row fewer leaves a zero-filled last entry, which the check
// below catches.
inline constexpr std::array<Field, FieldCount> Fields = {
    {TAVLIN_USER_SETTINGS_KEYFIELDS(TAVLIN_USER_SETTINGS_FIELD_ENTRY)
         TAVLIN_USER_SETTINGS_FIELDS(TAVLIN_USER_SETTINGS_FIELD_ENTRY)}};

#undef TAVLIN_USER_SETTINGS_FIELD_ENTRY

// Constexpr so that the assertion below can run it while compiling; it costs nothing at run time.
constexpr bool positionsAreDense()
{
    for (int i = 0; i < FieldCount; ++i) {
        // With the rows for 60 and 61 exchanged, Fields[59] would carry 61 instead of 60 and the
        // check would fail. A missing last row shows up as position 0.
        if (Fields[i].position != i + 1)
            return false;
    }
    return true;
}
// Stops the build on gaps, doubled numbers and rows out of order. It compares only the numbers:
// two rows that exchange their contents but keep their positions still pass, and would load each
// other's columns.
static_assert(positionsAreDense(), "the fields must stand at positions 1, 2, 3, ... in order");

// The field at a position (1..FieldCount).
inline const Field &field(int position)
{
    // Q_ASSERT disappears in release builds, so the caller has to keep the position in range.
    // User::setValue tests it beforehand, and the loops in Init and Save are bounded by
    // FieldCount.
    Q_ASSERT(position >= 1 && position <= FieldCount);
    // Index and position differ by one: field(117) is Fields[116], the entry for
    // AutoFilterAudioLimitCount. The reference points into constant static data and stays valid
    // for the whole run.
    return Fields[position - 1];
}

// The position of a property or column name (letter case ignored), 0 when
// there is none.
inline int positionOf(const QString &name)
{
    // A plain search from the front, so the first match wins should a name ever appear twice, once
    // as a property and once as another row's column.
    for (const Field &f : Fields) {
        // Both names are tried because they differ in three rows: "autofilteraudiolimit" and
        // "AutoFilterAudioLimitCount" both lead to 117.
        if (name.compare(QLatin1String(f.property), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return f.position;
    }
    // 0 is also the position of the key, so "ID" gives the same answer as an unknown name. Test
    // for it before passing the result to field().
    return 0;
}

// The default as a value of the field's type (QString, bool, quint8,
// qint16, qint32 or double).
inline QVariant defaultValue(const Field &f)
{
    const QString text = QString::fromLatin1(f.defaultText);
    // Every branch builds a variant of exactly the member's type, because User::setFromStored
    // takes it out again as that type when a stored value is NULL or unreadable.
    switch (f.type) {
    case FieldType::Text:
        return text;
    case FieldType::Boolean:
        // Compares with exact letter case, so any other spelling in the list, even "true", would
        // silently mean false.
        return text == QLatin1String("True");
    case FieldType::Byte:
        // The cast keeps only the low eight bits, so a default in the list has to lie in 0..255;
        // "300" would turn into 44 without any message.
        return QVariant::fromValue<quint8>(quint8(text.toUInt()));
    case FieldType::Integer:
        // Signed, so the "-1" of BrenvikSettings stays -1. A text outside the 16-bit range would
        // give 0, because toShort() reports failure that way.
        return QVariant::fromValue<qint16>(qint16(text.toShort()));
    case FieldType::Long:
        // Naming qint32 explicitly keeps the variant's type tied to the 32-bit member;
        // AudioTagBytes, for example, starts as 5000.
        return QVariant::fromValue<qint32>(text.toInt());
    case FieldType::Double:
        return text.toDouble();
    }
    // Reached only for a type value outside the enumeration; the result is then an invalid
    // variant.
    return {};
}

// The columns that a database of the given version (22 for 2.2 and so on;
// 0 or anything below 22 for the first layout) holds after ID.
inline int columnCountAt(int version)
{
    // Adds up to 110 for any version below 22, 127 for 22, 134 for 23 and 135 from 24 on. ID is
    // not included, so the table itself has one column more.
    int count = 0;
    for (const Field &f : Fields) {
        // A field counts from the version that added it onwards, so the comparison includes
        // equality. The separate test for 0 keeps the first layout's columns in the count even for
        // a negative version.
        if (f.addedIn == 0 || f.addedIn <= version)
            ++count;
    }
    return count;
}

} // namespace UserSettingsRecord
