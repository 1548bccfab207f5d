/*
 * Sits between the UI thread and the MIDI backend: it owns the input, the play session, a mailbox
 * of play notices and a device watch, and turns their events into Qt signals. Callbacks from the
 * backend and the watch are posted to this object's thread as queued calls, so their handlers run
 * there. Play and Record both go through StartSession. Record also gives the input a ring, and a
 * timer drains it into a take, which Stop or a lost device finishes and TakeRecording hands over.
 * After each change of what is open, UpdateWatch tells the watch which devices to check.
 */
#include "mididlg/CMidiController.h"

#include "midi/CMidiDevList.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/synth/SynthSettings.h"
#include "model/CSong.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>

CMidiController::CMidiController(MidiDeviceSettings& settings, QObject* parent,
                                 std::chrono::milliseconds watchInterval)
    : QObject(parent), m_settings(settings), m_input(settings), m_session(m_input, settings) {
    // Backend thread → UI thread. The queued call is dropped with this object.
    m_input.SetReceiver([this](uint32_t message, int64_t) {
        // The time stamp is ignored; only the message goes to the object's thread.
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                // While recording, the keyboard plays the take, not chords.
                if (!m_take)
                    m_input.OnShortMessage(message);
            },
            Qt::QueuedConnection);
    });
    // Started only by Record, once its session is playing; it drains the record ring every 10 ms.
    m_drainTimer.setInterval(10);
    connect(&m_drainTimer, &QTimer::timeout, this, &CMidiController::DrainInput);
    // With a descriptor, notices wake the controller as they arrive. Without one, a 20 ms poll
    // takes their place; StartSession starts it and TakeNotices stops it once nothing plays.
    if (m_mailbox.GetFd() >= 0) {
        auto* notifier = new QSocketNotifier(m_mailbox.GetFd(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &CMidiController::TakeNotices);
    } else {
        m_mailboxPoll.setInterval(20);
        connect(&m_mailboxPoll, &QTimer::timeout, this, &CMidiController::TakeNotices);
    }
    // The watch reports a lost device from its own thread; the report is posted here, like input
    // messages.
    m_watch = std::make_unique<CMidiDeviceWatch>(
        [this](const CMidiDeviceWatch::Device& device) {
            QMetaObject::invokeMethod(
                this, [this, device] { OnDeviceLost(device); }, Qt::QueuedConnection);
        },
        watchInterval);
}

CMidiController::~CMidiController() {
    // Every thread that posts here ends before the object goes.
    m_watch.reset();
    // The input stops writing into the record ring before m_ring is destroyed with the members.
    m_input.SetRecordRing(nullptr);
    m_session.Stop(false);
    m_input.Close();
}

void CMidiController::SetChordHandler(CMidiInput::ChordHandler handler) {
    m_input.SetChordHandler(std::move(handler));
}

bool CMidiController::OpenInput() {
    const bool was = m_input.IsOpen();
    const bool ok = m_input.Open();
    // Signals only a change: opening an input that is already open emits nothing.
    if (ok != was) {
        UpdateWatch();
        emit InputChanged(ok);
    }
    return ok;
}

void CMidiController::CloseInput() {
    if (!m_input.IsOpen())
        return;
    m_input.Close();
    UpdateWatch();
    emit InputChanged(false);
}

CMidiController::StartError CMidiController::Play(CSong& song, uint32_t startTick,
                                                  const CPlayer::Progress& progress,
                                                  std::unique_ptr<CPlayClock> clock,
                                                  const MidiDeviceSettings* through) {
    // The stored options count only when their clicks are on; otherwise the defaults apply. No
    // start callback is passed.
    return StartSession(song, startTick, progress, std::move(clock), through,
                        m_playOptions.clicks ? m_playOptions : PlayOptions{}, {});
}

CMidiController::StartError
CMidiController::StartSession(CSong& song, uint32_t startTick, const CPlayer::Progress& progress,
                              std::unique_ptr<CPlayClock> clock, const MidiDeviceSettings* through,
                              const PlayOptions& options,
                              const std::function<void(StartError)>& started) {
    // A start asked for while a session plays or another start is running is ignored and reported
    // as kNone.
    if (m_session.IsPlaying() || m_starting)
        return StartError::kNone;
    const bool inputWasOpen = m_input.IsOpen();
    // Set while m_session.Play runs, so that a start asked for from inside it is turned away.
    m_starting = true;
    const StartError error = m_session.Play(
        song, startTick,
        [this](uint64_t serial, const PlayNotice& notice) { m_mailbox.Post(serial, notice); },
        progress, std::move(clock), through, options);
    m_starting = false;
    // Runs before any signal, so Record's take is in place before PlayingChanged reaches its
    // receivers.
    if (started)
        started(error);
    UpdateWatch();
    // Starting a session may open or close the input.
    if (m_input.IsOpen() != inputWasOpen)
        emit InputChanged(m_input.IsOpen());
    if (error == StartError::kNone) {
        emit PlayingChanged(true);
        if (m_mailbox.GetFd() < 0)
            m_mailboxPoll.start();
        CPlayer* player = m_session.GetPlayer();
        const int priority = player ? player->GetClockPriority() : -1;
        // The priority is reported at most once per controller, and only when the player gives one
        // of 0 or more.
        if (!m_priorityTold && priority >= 0) {
            m_priorityTold = true;
            emit StatusText(QString::fromStdString(
                CSteadyPlayClock::DescribePriority(priority, player->GetClock().IsRoundRobin())));
        }
        // After the priority: a device that plays worse than it should matters more.
        for (std::size_t d = 0; player && d < player->GetPortMap().GetDeviceCount(); ++d) {
            const CMidiOutDev& device = player->GetPortMap().GetDevice(d);
            if (const std::string notice = device.GetNotice(); !notice.empty())
                emit StatusText(QString::fromStdString(device.GetName() + ": " + notice));
        }
    }
    return error;
}

QString CMidiController::GetNoDeviceText() const {
    // The base text, then the output devices not found, then the device that failed to open, with
    // its reason when there is one.
    QString text = QTr("CMidiController", kNoDeviceText);
    if (const auto& missing = m_session.GetMissingDevices(); !missing.empty()) {
        QString names;
        for (const std::string& name : missing)
            names += QTr("CMidiController", "「%1」").arg(QString::fromStdString(name));
        text += QTr("CMidiController", "\n\nMIDI 出力デバイス%1が見つかりません。").arg(names);
    }
    const QString device = QString::fromStdString(GetFailedDevice());
    const QString reason = QString::fromStdString(GetFailedReason());
    if (!device.isEmpty())
        text += reason.isEmpty()
                    ? QTr("CMidiController", "\n\n%1 を開けません。").arg(device)
                    : QTr("CMidiController", "\n\n%1 を開けません: %2").arg(device, reason);
    return text;
}

std::optional<MidiDeviceSettings> CMidiController::GetSynthFallback() const {
    const std::string synth = SynthSettings::kDeviceName;
    // The missing outputs and the device that failed to open are all replaced by ZAV Synth.
    std::vector<std::string> unusable = m_session.GetMissingDevices();
    if (!GetFailedDevice().empty())
        unusable.push_back(GetFailedDevice());
    // No fallback when ZAV Synth is itself among the unusable devices, is not listed now, or is
    // listed with a problem.
    if (std::find(unusable.begin(), unusable.end(), synth) != unusable.end())
        return std::nullopt;
    const CMidiDevList devices;
    const int index = devices.FindByName(synth, false);
    if (index < 0 || !devices.GetOutput(static_cast<std::size_t>(index)).problem.empty())
        return std::nullopt;
    return m_settings.ReplaceOutputs(unusable, synth);
}

void CMidiController::Stop() {
    if (!m_session.IsPlaying())
        return;
    const bool inputWasOpen = m_input.IsOpen();
    // Read before the session stops, so the take ends at the moment the stop was asked for.
    const int64_t stopClock = m_recordClock ? m_recordClock->NowMicros() : 0;
    m_session.Stop();
    if (m_take)
        FinishRecording(stopClock);
    UpdateWatch();
    emit PlayingChanged(false);
    // Only after a session that counted xruns.
    if (const uint64_t xruns = m_session.GetLastXruns(); xruns > 0)
        emit StatusText(tr("演奏中に JACK の音切れ (xrun) が %1 回ありました")
                            .arg(static_cast<qulonglong>(xruns)));
    if (m_input.IsOpen() != inputWasOpen)
        emit InputChanged(m_input.IsOpen());
    // The take stays here after its signal until TakeRecording collects it.
    if (m_take)
        emit RecordingStopped();
}

CMidiController::StartError CMidiController::Record(CSong& song, uint32_t startTick,
                                                    const RecordSettings& settings,
                                                    const CPlayer::Progress& progress,
                                                    std::unique_ptr<CPlayClock> clock,
                                                    const MidiDeviceSettings* through) {
    if (m_session.IsPlaying() || m_starting)
        return StartError::kNone;
    // A take that was never collected is dropped.
    m_take.reset();
    PlayOptions options;
    options.record = true;
    options.clicks = settings.metronome;
    // The count-in clicks even with the metronome off: a silent one counts nothing.
    options.countIn = settings.countIn;
    options.sound = settings.sound;
    // The ring stays local until the start succeeds; on failure it is detached and destroyed when
    // Record returns.
    auto ring = std::make_unique<CMidiInputRing>();
    m_input.SetRecordRing(ring.get());
    return StartSession(song, startTick, progress, std::move(clock), through, options,
                        [&](StartError error) {
                            if (error != StartError::kNone) {
                                m_input.SetRecordRing(nullptr);
                                return;
                            }
                            m_ring = std::move(ring);
                            m_take = std::make_unique<CTake>(song.GetTempDir(), settings.channel);
                            // A copy of the time map: FinishRecording still converts stamps after
                            // the session has stopped.
                            m_recordMap = m_session.GetPlayer()->GetTimeMap();
                            m_recordClock = &m_session.GetPlayer()->GetClock();
                            m_recordStart = startTick;
                            // Stop equals start until FinishRecording sets the real end.
                            m_recordStop = startTick;
                            m_drainTimer.start();
                        });
}

void CMidiController::DrainInput() {
    if (!m_ring || !m_take)
        return;
    m_ring->Drain([this](std::span<const uint8_t> m, int64_t stamp) {
        // A message starting with 0xF0 is a system exclusive and goes in whole; any other is
        // packed as a short message.
        if (!m.empty() && m[0] == 0xF0)
            m_take->AddLong(m, m_recordMap.TickAt(stamp));
        else
            m_take->AddShort(CMidiInputRing::Pack(m), m_recordMap.TickAt(stamp));
    });
    // Past the song's last event the player reports no position: the take's clock does.
    if (m_recordClock && m_session.IsPlaying())
        emit PlayPosition(m_recordMap.TickAt(m_recordClock->NowMicros()));
}

void CMidiController::FinishRecording(int64_t stopClock) {
    // The session closed the input: everything it received is in the ring.
    m_drainTimer.stop();
    DrainInput();
    m_input.SetRecordRing(nullptr);
    m_recordStop = m_recordMap.TickAt(stopClock);
    m_take->Finish(m_recordStop);
    // The count of dropped messages outlives the ring.
    m_recordDropped = m_ring->GetDropped();
    m_ring.reset();
    m_recordClock = nullptr;
}

// Hands over a finished take only, and only once: m_take is empty afterwards. On nullptr, from and
// to are left as they were.
std::unique_ptr<CTake> CMidiController::TakeRecording(uint32_t& from, uint32_t& to) {
    if (!m_take || !m_take->IsFinished())
        return nullptr;
    from = m_recordStart;
    to = m_recordStop;
    return std::move(m_take);
}

void CMidiController::TakeNotices() {
    const CPlayMailbox::Taken taken = m_mailbox.Take();
    // The poll stops once nothing plays, after the last notices were taken.
    if (!m_session.IsPlaying())
        m_mailboxPoll.stop();
    // A notice of a player that is gone (or was replaced) is dropped.
    if (taken.ended && m_session.IsCurrent(taken.endedSerial)) {
        Stop();
        return;
    }
    // The session serial is compared in its low 32 bits, as the mailbox carries it.
    if (taken.hasPosition && m_session.IsPlaying() &&
        static_cast<uint32_t>(m_session.GetSerial()) == taken.positionSerial)
        emit PlayPosition(taken.lastTick);
}

bool CMidiController::ApplySettings(const MidiDeviceSettings& edited, CIniProfile& profile) {
    // The input is closed and opened again so that it opens with the edited settings.
    const bool reopen = m_input.IsOpen();
    if (reopen)
        m_input.Close();
    m_settings = edited;
    // The edited settings apply even when saving fails; only the return value reports it.
    const bool saved = m_settings.Save(profile);
    if (reopen)
        m_input.Open();
    UpdateWatch();
    // A successful reopen changes nothing that needs a signal.
    if (reopen && !m_input.IsOpen())
        emit InputChanged(false);
    return saved;
}

bool CMidiController::ApplySynthSettings(const SynthSettings& edited, CIniProfile& profile) {
    // Saved first; the backend gets the edited settings whether or not saving worked.
    const bool saved = edited.Save(profile);
    // Thru keeps its connection, and so its old settings, until input closes;
    // a ZAV Synth that could not open as thru may be able to now.
    const bool reopen = !m_session.IsPlaying() && m_input.IsOpen() &&
                        m_settings.nameThru == SynthSettings::kDeviceName;
    if (reopen)
        m_input.Close();
    // Applied while the thru connection is closed, so the reopen picks up the new settings.
    CSynthBackend::Instance().SetSettings(edited);
    if (reopen) {
        m_input.Open();
        UpdateWatch();
        if (!m_input.IsOpen())
            emit InputChanged(false);
    }
    return saved;
}

bool CMidiController::IsSynthPlaying() const {
    if (!m_session.IsPlaying())
        return false;
    // True only while a session plays through a device named ZAV Synth.
    for (const CMidiDeviceWatch::Device& device : m_session.GetDevicesInUse())
        if (device.name == SynthSettings::kDeviceName)
            return true;
    return false;
}

void CMidiController::CheckDevices() {
    m_watch->CheckNow();
}

void CMidiController::UpdateWatch() {
    m_watch->SetWatched(m_session.GetDevicesInUse());
}

void CMidiController::OnDeviceLost(const CMidiDeviceWatch::Device& device) {
    const QString name = QString::fromStdString(device.name);
    QString text;
    // Read before the session reacts to the loss, so the take ends where the device went.
    const int64_t stopClock = m_recordClock ? m_recordClock->NowMicros() : 0;
    const CPlaySession::LostAction action = m_session.OnDeviceLost(device);
    // The take is finished here only when the loss stopped the session; a session that goes on
    // keeps recording.
    const bool tookRecording = m_take && !m_take->IsFinished() && !m_session.IsPlaying() &&
                               action != CPlaySession::LostAction::kNone;
    if (tookRecording)
        FinishRecording(stopClock);
    switch (action) {
    case CPlaySession::LostAction::kNone:
        // Nothing changed, so nothing is signalled; tookRecording is false in this case too.
        return;
    case CPlaySession::LostAction::kStoppedRecording:
        text = tr("MIDI 入力デバイス「%1」が見つからないため、録音を止めました。"
                  "それまでの演奏は取り込みます")
                   .arg(name);
        UpdateWatch();
        emit PlayingChanged(false);
        // Stopping may also have closed the input, so its current state is reported.
        emit InputChanged(m_input.IsOpen());
        break;
    case CPlaySession::LostAction::kStoppedPlayback:
        text =
            QTr("CMidiController", "MIDI 出力デバイス「%1」が見つからないため、演奏を中断しました")
                .arg(name);
        UpdateWatch();
        emit PlayingChanged(false);
        emit InputChanged(m_input.IsOpen());
        break;
    case CPlaySession::LostAction::kClosedInput:
        text = QTr("CMidiController", "MIDI 入力デバイス「%1」が見つからないため、入力を閉じました")
                   .arg(name);
        UpdateWatch();
        emit InputChanged(false);
        break;
    case CPlaySession::LostAction::kDroppedThru:
        text =
            QTr("CMidiController", "MIDI Thru デバイス「%1」が見つからないため、Thru を止めました")
                .arg(name);
        // Playback goes on; only the devices in use changed.
        UpdateWatch();
        break;
    }
    // The take first: what it says in the status bar must not hide why it ended.
    if (tookRecording)
        emit RecordingStopped();
    // Sent after every action but kNone, last of all.
    emit DeviceLost(text);
}
