#pragma once

#include "library/MaterialKind.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class Connection;

// The dictation marks of each scene: where they are kept and how they are read and stored. Every kind of scene
// keeps its marks in the SmallScene row named by its big and small scene, in the database that holds that kind:
// the main library for main scenes and the three sample recorded-voice scenes, the voice-and-text library for
// lessons and the other recorded-voice scenes, the learner's library for the learner's scenes. While the
// voice-and-text library is of the old version, only the sample lesson has marks (in the main library) and the
// other lessons and recorded-voice scenes have none.
//
// Rows are found by name, never by position; a missing row reads as no marks and is added when marks are stored.
class DictationMarks
{
public:
    enum class Store
    {
        None, // the scene keeps no marks
        Main,
        VoiceText,
        MyText
    };
    // Where a scene's marks row is and the names it is found by.
    struct Route
    {
        Store store = Store::None;
        QString bigScene;
        QString smallScene;
        bool operator==(const Route &) const = default;
    };
    // The columns of a marks row; an empty (Null) column reads as nullopt.
    struct Row
    {
        std::optional<qint64> marks;
        std::optional<qint64> maxMarks;
        std::optional<qint64> minMarks;
        std::optional<qint64> avgMarks;
        std::optional<qint64> times;
        std::optional<qint64> current;
        std::optional<bool> dictationFinished;
        bool operator==(const Row &) const = default;
    };

    // The sample recorded-voice set and its three scenes, whose marks live in the main library.
    static inline const QString SampleVoiceBigScene = QStringLiteral("真人语音\\英语九百句英音");
    static bool isSampleVoiceScene(const QString &bigScene, const QString &smallScene);
    // The sample lesson, the only one with marks while the voice-and-text library is old.
    static inline const QString SampleBook = QStringLiteral("初一课文");
    static inline const QString SampleLesson = QStringLiteral("UNIT 1 Hello! Nice to meet you!");
    // The big-scene name of a lesson's marks row.
    static QString lessonBigScene(const QString &book);

    static Route route(const Material &material, bool voiceTextDataOld);

    DictationMarks(Connection &main, Connection &voiceText, Connection &myText, bool voiceTextDataOld);

    Route route(const Material &material) const { return route(material, m_voiceTextDataOld); }
    // The connection of a route; nullptr for Store::None.
    Connection *connection(Store store) const;

    // The stored marks of the material; nullopt when it keeps none, has no row or the row cannot be read
    // (errorMessage says why in the last case).
    std::optional<Row> read(const Material &material, QString *errorMessage = nullptr) const;
    // The stored marks of many materials at once, each as read() answers it, in the order of materials: one
    // query per library, however many materials there are. A library whose query fails answers nullopt for all
    // its materials (errorMessage says why).
    std::vector<std::optional<Row>> read(const QList<Material> &materials, QString *errorMessage = nullptr) const;
    // Writes every column of row into the material's marks row, adding the row when it is missing, in one
    // transaction. False with a message when the database refuses (an old table without the columns); true and
    // nothing written for a material that keeps no marks.
    bool write(const Material &material, const Row &row, QString *errorMessage = nullptr) const;

    // The same on one connection by names.
    static std::optional<Row> read(
        Connection &connection, const QString &bigScene, const QString &smallScene, QString *errorMessage = nullptr);
    // The same for many scenes (big and small scene) on one connection, in one query.
    using SceneName = std::pair<QString, QString>;
    static std::vector<std::optional<Row>> read(
        Connection &connection, const QList<SceneName> &scenes, QString *errorMessage = nullptr);
    static bool write(Connection &connection,
        const QString &bigScene,
        const QString &smallScene,
        const Row &row,
        QString *errorMessage = nullptr);

private:
    // How many scenes at once make it pay to read the whole table in one pass instead of each scene by its names,
    // and how many rows per scene the table may have for that.
    static constexpr qsizetype MinScenesToScan = 64;
    static constexpr qint64 ScanRowsPerScene = 4;
    // Reads the scenes whose names are stored exactly so from one pass over the whole table; left gets the places
    // of the others. False, and nothing read, when the pass does not pay or the table refuses it.
    static bool readByScan(Connection &connection,
        const QList<SceneName> &scenes,
        std::vector<std::optional<Row>> &rows,
        QList<qsizetype> &left);
    // Reads the scenes at places, each found by its names through the index, all in one query.
    static void readByNames(Connection &connection,
        const QList<SceneName> &scenes,
        const QList<qsizetype> &places,
        std::vector<std::optional<Row>> &rows,
        QString *errorMessage);

    Connection &m_main;
    Connection &m_voiceText;
    Connection &m_myText;
    bool m_voiceTextDataOld;
};
