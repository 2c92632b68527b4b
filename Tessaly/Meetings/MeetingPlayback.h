#pragma once
// State for playing a saved meeting's audio and for translating transcript text.
// Plain observable holders: nothing drives them yet.
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class QTimer;

class MeetingPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying MEMBER isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double position MEMBER position NOTIFY positionChanged)
    Q_PROPERTY(double duration MEMBER duration NOTIFY durationChanged)
public:
    explicit MeetingPlayback(QObject* parent = nullptr);
    ~MeetingPlayback() override;

    bool isPlaying = false;
    double position = 0;  // seconds
    double duration = 0;  // seconds
    // The player, once playback is built (Qt Multimedia's, from the audio module).
    std::unique_ptr<QObject> player;
    std::unique_ptr<QTimer> timer;

Q_SIGNALS:
    void isPlayingChanged();
    void positionChanged();
    void durationChanged();
};

class MeetingTranslationCoordinator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList pending;                // texts waiting to be translated
    std::optional<QStringList> output;  // the translations, once finished
    std::optional<QString> failure;     // why a translation failed
};
