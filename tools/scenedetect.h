#pragma once
// Scene-change lists: reading them from text in one of four units, finding them in a video with the
// frame-analysis program (ffprobe's scene score), and the ".scenechange" file.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class TSceneUnit { Frames, Seconds, Milliseconds, Time };

// Drops from the lines every one that is not a value of the unit (a non-negative whole number, or a
// "hh:mm:ss.zzz" time) or that lies past the list's range, and returns the others in milliseconds,
// in line order. fps converts frames.
std::vector<int> ImportSceneChangeLines(QStringList& lines, TSceneUnit unit, float fps);

// The program that analyses the frames: the configured one, else ffprobe found on the PATH.
QString SceneDetectProgram();
// The filter graph for a video in the working folder, its name escaped for both levels of the graph
// syntax so that no name can add a filter or an option.
QString SceneFilterGraph(const QString& videoFileName);
QStringList SceneDetectArguments(const QString& videoFileName);
// The frame times of the program's compact output: "pts_time", else "pkt_pts_time", else
// "best_effort_timestamp_time", decimal seconds rounded to milliseconds; times of 0 are left out.
std::vector<int> ParseSceneDetectOutput(const QString& output);

struct TSceneDetectResult {
    bool Succeeded = false;
    bool Cancelled = false;
    QString Output;
    QString ErrorText; // what failed: the exit status and the first lines of the program's messages
};

// Runs the program on the video with its folder as the process's working folder, polling cancelled
// (which may process events) until it ends; a cancel kills the program.
TSceneDetectResult RunSceneDetect(const QString& program, const QString& videoFileName,
                                  const std::function<bool()>& cancelled);

// "SceneChangeFormatVersion=1", then one "hh:mm:ss.zzz" line per time; replaces the file atomically.
bool SaveSceneChangeFile(const QString& fileName, const std::vector<int>& times);
