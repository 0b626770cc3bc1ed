#pragma once
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

// The time ruler under the video: labelled ticks from the media start to its end.
class TQVTickTime : public QWidget
{
    Q_OBJECT
public:
    explicit TQVTickTime(QWidget* Parent = nullptr);

    // Length of the media in 100-ns units; the owner repaints after setting it.
    int64_t Value() const { return FValue; }
    void SetValue(int64_t Value) { FValue = Value; }
    uint32_t FakeStart() const { return FFakeStart; }
    void SetFakeStart(uint32_t Value) { FFakeStart = Value; }

    struct TTick
    {
        int X;
        QString Label; // empty for the end tick
    };
    // The ruler's layout for the current width: labelled ticks (the end tick first) and sub-ticks.
    void LayoutTicks(std::vector<TTick>& Ticks, std::vector<int>& SubTicks) const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    int64_t FValue = 1;
    uint32_t FFakeStart = 0;
};
