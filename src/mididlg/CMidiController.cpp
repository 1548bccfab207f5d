#include "mididlg/CMidiController.h"

#include "midi/CMidiDevList.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/synth/SynthSettings.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"

#include <QMetaObject>

#include <algorithm>

CMidiController::CMidiController(MidiDeviceSettings& settings, QObject* parent,
                                 std::chrono::milliseconds watchInterval)
    : QObject(parent), m_settings(settings), m_input(settings), m_session(m_input, settings) {
    // Backend thread → UI thread. The queued call is dropped with this object.
    m_input.SetReceiver([this](uint32_t message) {
        QMetaObject::invokeMethod(
            this, [this, message] { m_input.OnShortMessage(message); }, Qt::QueuedConnection);
    });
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
    m_session.Stop(false);
    m_input.Close();
}

void CMidiController::SetChordHandler(CMidiInput::ChordHandler handler) {
    m_input.SetChordHandler(std::move(handler));
}

bool CMidiController::OpenInput() {
    const bool was = m_input.IsOpen();
    const bool ok = m_input.Open();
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
    if (m_session.IsPlaying() || m_starting)
        return StartError::kNone;
    const bool inputWasOpen = m_input.IsOpen();
    m_starting = true;
    const StartError error = m_session.Play(
        song, startTick,
        [this](uint64_t serial, const PlayNotice& notice) {
            QMetaObject::invokeMethod(
                this, [this, serial, notice] { OnNotice(serial, notice); }, Qt::QueuedConnection);
        },
        progress, std::move(clock), through);
    m_starting = false;
    UpdateWatch();
    if (m_input.IsOpen() != inputWasOpen)
        emit InputChanged(m_input.IsOpen());
    if (error == StartError::kNone)
        emit PlayingChanged(true);
    return error;
}

QString CMidiController::GetNoDeviceText() const {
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
    std::vector<std::string> unusable = m_session.GetMissingDevices();
    if (!GetFailedDevice().empty())
        unusable.push_back(GetFailedDevice());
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
    m_session.Stop();
    UpdateWatch();
    emit PlayingChanged(false);
    if (m_input.IsOpen() != inputWasOpen)
        emit InputChanged(m_input.IsOpen());
}

void CMidiController::OnNotice(uint64_t serial, const PlayNotice& notice) {
    if (!m_session.IsCurrent(serial))
        return; // its player is gone
    if (notice.ended)
        Stop();
    else
        emit PlayPosition(notice.position.lastTick);
}

bool CMidiController::ApplySettings(const MidiDeviceSettings& edited, CIniProfile& profile) {
    const bool reopen = m_input.IsOpen();
    if (reopen)
        m_input.Close();
    m_settings = edited;
    const bool saved = m_settings.Save(profile);
    if (reopen)
        m_input.Open();
    UpdateWatch();
    if (reopen && !m_input.IsOpen())
        emit InputChanged(false);
    return saved;
}

bool CMidiController::ApplySynthSettings(const SynthSettings& edited, CIniProfile& profile) {
    const bool saved = edited.Save(profile);
    // Thru keeps its connection, and so its old settings, until input closes;
    // a ZAV Synth that could not open as thru may be able to now.
    const bool reopen = !m_session.IsPlaying() && m_input.IsOpen() &&
                        m_settings.nameThru == SynthSettings::kDeviceName;
    if (reopen)
        m_input.Close();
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
    switch (m_session.OnDeviceLost(device)) {
    case CPlaySession::LostAction::kNone:
        return;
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
        UpdateWatch();
        break;
    }
    emit DeviceLost(text);
}
