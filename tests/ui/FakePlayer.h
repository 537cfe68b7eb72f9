#pragma once

#include "playback/MediaPlayer.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// A player whose position the test sets and whose every operation can be made to fail.
class FakePlayer : public MediaPlayer {
public:
    enum class Op { SetUrl, Read, Write, Stop, Volume, PlayPause, FrameStep, Speed, PlayRange };

    // Set on the GUI thread, as a real player's position moves, and read from any thread.
    class Position {
    public:
        explicit Position(FakePlayer& player) : m_player(player) {}
        Position& operator=(double seconds) {
            m_seconds.store(seconds);
            emit m_player.positionChanged(seconds);
            return *this;
        }
        double load() const { return m_seconds.load(); }

    private:
        FakePlayer& m_player;
        std::atomic<double> m_seconds{0};
    };

    QWidget* widget() override { return m_widget.get(); }

    void setURL(const QString& url) override {
        failIf(Op::SetUrl);
        urls.push_back(url);
    }
    double currentPosition() const override {
        failIf(Op::Read);
        return position.load();
    }
    void setCurrentPosition(double seconds) override {
        failIf(Op::Write);
        writes.push_back(seconds);
        position = seconds;
    }
    void stop() override {
        failIf(Op::Stop);
        ++stops;
        position = 0;
    }
    void setVolume(int value) override {
        failIf(Op::Volume);
        volume = value;
    }
    void playPause() override {
        failIf(Op::PlayPause);
        ++playPauses;
    }
    bool isPaused() const override { return paused; }
    // Playback starts or stops moving, as the test says.
    void setPaused(bool value) {
        paused = value;
        emit pausedChanged(value);
    }
    void frameStep() override {
        failIf(Op::FrameStep);
        frameSteps.push_back(+1);
    }
    void frameBackStep() override {
        failIf(Op::FrameStep);
        frameSteps.push_back(-1);
    }

    void setSpeed(double factor) override {
        failIf(Op::Speed);
        speeds.push_back(factor);
        speedFactor = factor;
    }
    double speed() const override { return speedFactor; }
    void playRange(double from, double to) override {
        failIf(Op::PlayRange);
        ranges.emplace_back(from, to);
    }

    Position position{*this};
    std::vector<QString> urls;
    std::vector<double> writes;
    int stops = 0;
    int volume = -1;
    int playPauses = 0;
    bool paused = true;
    // +1 for each step forward, -1 for each step back, in order.
    std::vector<int> frameSteps;
    // Each speed set, in order; the speed the player reports.
    std::vector<double> speeds;
    double speedFactor = 1;
    // Each range asked to be played, as (from, to).
    std::vector<std::pair<double, double>> ranges;
    std::set<Op> failing;
    std::string failText = "The player refused";

private:
    void failIf(Op op) const {
        if (failing.count(op))
            throw PlayerError(failText);
    }

    std::unique_ptr<QWidget> m_widget = std::make_unique<QWidget>();
};
