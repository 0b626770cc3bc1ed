// Files shaped as broadcast and streaming tools write them, saved in their own format after one
// edit: the saved file is the loaded one with exactly that change. A text edit types "X" at the
// end of a cue, a time edit moves it on by 200 ms and its end by 400 ms (a time-and-text edit does
// both in one), a deleted cue takes its own part of the file with it, a cue inserted after one starts
// 500 ms after it ends; a file saved untouched comes back byte for byte.
#include "enginetestutil.h"
#include "common/testenv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class TEdit { Untouched, Text, Time, TimeAndText, Delete, Insert };

// One change of the file: `was` (it must occur once) replaced by `now`.
struct TChange {
    QByteArray was, now;
};
TChange Text(const char* was, const char* now) { return {was, now}; }

struct TKeepCase {
    const char* file;
    int32_t format;
    TEdit edit;
    int32_t cue;
    std::vector<TChange> changes; // applied in this order
    // A text edit replaces the last `was` in the cue's text by `now`; without them it types "X" at the end.
    std::u16string was = {}, now = {};
    int32_t writtenAnew = 0; // cues the save could not keep and wrote anew
};

std::u16string Edited(const TKeepCase& c, std::u16string text)
{
    if (c.was.empty())
        return text + u"X";
    const size_t at = text.rfind(c.was);
    EXPECT_NE(at, std::u16string::npos);
    return at == std::u16string::npos ? text : text.replace(at, c.was.size(), c.now);
}

QString Fixture(const char* name) { return TestDataPath(QStringLiteral("engine/fidelity/") + QLatin1String(name)); }

const std::vector<TKeepCase>& Cases()
{
    static const std::vector<TKeepCase> cases = {
        // EBU STL files: their table of edits, field by field, is in ebustl_test.cpp.
        // IMSC text profile as streaming services take it: styles by reference, regions.
        {"netflix.ttml", 33, TEdit::Untouched, 0, {}},
        {"netflix.ttml", 33, TEdit::Text, 1, {Text("[horn blares]</span></p>", "[horn blares]</span>X</p>")}},
        {"netflix.ttml", 33, TEdit::Text, 2, {Text("out there?</p>", "out there?X</p>")}},
        {"netflix.ttml", 33, TEdit::Time, 2,
            {Text("begin=\"00:00:07.007\" end=\"00:00:09.510\"", "begin=\"00:00:07.207\" end=\"00:00:09.910\"")}},
        {"netflix.ttml", 33, TEdit::Delete, 1,
            {Text("      <p xml:id=\"sub2\" begin=\"00:00:04.004\" end=\"00:00:06.215\" region=\"top\" "
                  "tts:backgroundColor=\"#00000080\"><span style=\"s1\">[horn blares]</span></p>\n",
                "")}},
        // DFXP karaoke: each word a timed span.
        {"karaoke.dfxp", 33, TEdit::Untouched, 0, {}},
        // Typed at the end of the line: the last word's span takes it.
        {"karaoke.dfxp", 33, TEdit::Text, 1, {Text(">stream</span></p>", ">streamX</span></p>")}},
        // Typed inside a word, over two words, at a word's start: every word's span keeps its times.
        {"karaoke.dfxp", 33, TEdit::Text, 0, {Text(">row </span>", ">roXw </span>")}, u"row your", u"roXw your"},
        {"karaoke.dfxp", 33, TEdit::Text, 1, {Text(">Gently </span>", ">GentlyX</span>"), Text(">down the </span>", ">own the </span>")},
            u"y d", u"yX"},
        {"karaoke.dfxp", 33, TEdit::Text, 2, {Text(">merrily</span>", ">Xmerrily</span>")}, u", merrily", u", Xmerrily"},
        // Styling no span holds: that cue alone is written anew, and counted.
        {"karaoke.dfxp", 33, TEdit::Text, 0, {Text("<span begin=\"00:00:02.00\" end=\"00:00:02.60\">Row, </span><span begin=\"00:00:02.60\" end=\"00:00:03.20\">"
                  "row, </span><span begin=\"00:00:03.20\" end=\"00:00:03.80\">row </span><span begin=\"00:00:03.80\" "
                  "end=\"00:00:04.40\">your </span><span begin=\"00:00:04.40\" end=\"00:00:05.50\">boat</span>",
                "Row, row, row <span tts:fontStyle=\"italic\">your</span> boat")}, u"your", u"{I}your{/I}", 1},
        {"karaoke.dfxp", 33, TEdit::Time, 2,
            {Text("<p begin=\"00:00:10.00\" end=\"00:00:13.00\"", "<p begin=\"00:00:10.20\" end=\"00:00:13.40\"")}},
        {"karaoke.dfxp", 33, TEdit::Delete, 1,
            {Text("      <p begin=\"00:00:06.00\" end=\"00:00:09.00\" style=\"lyric\"><span begin=\"00:00:06.00\" "
                  "end=\"00:00:07.00\">Gently </span><span begin=\"00:00:07.00\" end=\"00:00:08.00\">down the </span>"
                  "<span begin=\"00:00:08.00\" end=\"00:00:09.00\">stream</span></p>\n",
                "")}},
        // DFXP as caption converters write it: each text on a line of its own, indented, times in
        // frames at the root's rate, in a short clock or in seconds.
        {"indented.dfxp", 33, TEdit::Untouched, 0, {}},
        // Typed at the end: right after the text, before the blanks that indent the closing tag.
        {"indented.dfxp", 33, TEdit::Text, 0, {Text("harbour?\n   </p>", "harbour?X\n   </p>")}},
        {"indented.dfxp", 33, TEdit::Text, 1, {Text("then left.</span>\n   </p>", "then left.</span>X\n   </p>")}},
        // A line break before the first line, which is not read as a line.
        {"indented.dfxp", 33, TEdit::Text, 2, {Text("at dawn.\n   </p>", "at dawn.X\n   </p>")}},
        // A moved time is written as the one it replaces: frames at 25 per second, the clock's widths.
        {"indented.dfxp", 33, TEdit::Time, 0,
            {Text("begin=\"00:00:01:12\" end=\"00:00:03:00\"", "begin=\"00:00:01:17\" end=\"00:00:03:10\"")}},
        {"indented.dfxp", 33, TEdit::Time, 2,
            {Text("begin=\"0:00:07.20\" end=\"0:00:09.50\"", "begin=\"0:00:07.40\" end=\"0:00:09.90\"")}},
        {"indented.dfxp", 33, TEdit::Time, 3, {Text("begin=\"10s\" end=\"12.5s\"", "begin=\"10.2s\" end=\"12.9s\"")}},
        // CEA-608 pop-on captions, a no-break space sent as the transparent space: a save with no
        // caption changed moves none.
        {"popon.scc", 22, TEdit::Untouched, 0, {}},
        // A longer caption: its line starts a frame earlier, so its flip stays where it was.
        {"popon.scc", 22, TEdit::Text, 1,
            {Text("00:00:04:00\t9420 9420 94ae 94ae 9470 9470 cdf2 ae80 91b9 91b9 d36d e9f4 68bf 942f",
                "00:00:03:29\t9420 9420 94ae 94ae 9470 9470 cdf2 ae80 91b9 91b9 d36d e9f4 68bf 5880 942f")}},
        {"popon.scc", 22, TEdit::Time, 2, {Text("00:00:06:26\t", "00:00:07:02\t"), Text("00:00:08:00\t", "00:00:08:12\t")}},
        {"popon.scc", 22, TEdit::Delete, 2,
            {Text("00:00:06:26\t9420 9420 94ae 94ae 9470 9470 4f76 e5f2 2068 e5f2 e5a1 942f 942f\n\n00:00:08:00\t942c 942c\n\n", "")}},
        // A broadcast tool's file: non-drop time codes from hour 1, control codes sent once, the erase
        // before each flip padded with nulls; a long caption, one the next replaces on screen.
        {"broadcast.scc", 22, TEdit::Untouched, 0, {}},
        {"broadcast.scc", 22, TEdit::Text, 1, {Text("01:00:05:00\t9420", "01:00:04:29\t9420"), Text("f4ae 942c", "f4ae 5880 942c")}},
        {"broadcast.scc", 22, TEdit::Text, 1, {Text("01:00:05:00\t9420", "01:00:04:29\t9420"), Text("792c 9470", "792c 5880 9470")},
            u"day,", u"day,X"},
        {"broadcast.scc", 22, TEdit::Text, 2, {Text("ad20 5768 ef20 e973 20f4 68e5 f2e5 bf80", "ad20 5758 68ef 20e9 7320 f468 e5f2 e5bf")},
            u"Who", u"WXho"},
        // Styling no word of it had: that caption's load is written anew, its flip where it was.
        {"broadcast.scc", 22, TEdit::Text, 3,
            {Text("01:00:12:00\t9420 9470 cde9 6e64 20f4 68e5 2067 6170 ae80",
                "01:00:11:28\t9420 94ae 94f4 97a1 cde9 6e64 91ae f468 e520 6761 70ae")},
            u"the gap.", u"{I}the gap.{/I}", 1},
        {"broadcast.scc", 22, TEdit::Time, 0, {Text("01:00:01:00\t", "01:00:01:06\t"), Text("01:00:04:00\t", "01:00:04:12\t")}},
        // The erase on its line ends the caption before it: the flip moves alone.
        {"broadcast.scc", 22, TEdit::Time, 2,
            {Text("9137 942c 8080 8080 942f\r\n\r\n01:00:11:00\t942c",
                "9137 942c 8080 8080\r\n\r\n01:00:09:11\t942f\r\n\r\n01:00:11:12\t942c")}},
        {"broadcast.scc", 22, TEdit::Delete, 1,
            {Text("01:00:05:00\t9420 94d0 5468 e520 f4e9 64e5 20e3 ef6d e573 20e9 6e20 f4f7 e9e3 e520 6120 6461 792c 9470 "
                  "73ef 206d e96e 6420 f468 e520 73f4 e570 7320 ef6e 20f4 68e5 20ec e5e6 f4ae 942c 8080 8080 942f",
                "01:00:06:03\t942c 8080 8080")}},
        {"broadcast.scc", 22, TEdit::Delete, 2,
            {Text("01:00:08:10\t9420 94d0 ad20 5768 ef20 e973 20f4 68e5 f2e5 bf80 9470 91ae 4f6e ec79 20f4 68e5 20e6 e5f2 "
                  "f279 6d61 6e80 9137 942c 8080 8080 942f\r\n\r\n01:00:11:00\t942c\r\n",
                "01:00:09:02\t942c 8080 8080\r\n")}},
        // Live captions: roll-up and paint-on, each character on screen as it comes.
        {"rollup.scc", 22, TEdit::Untouched, 0, {}},
        {"rollup.scc", 22, TEdit::Text, 1, {Text("57d3 ae80", "57d3 ae58")}},
        {"rollup.scc", 22, TEdit::Text, 3, {Text("5745 c154 c845 5220 ce45 5854", "5758 45c1 54c8 4552 20ce 4558 5480")},
            u"WEATHER", u"WXEATHER"},
        // Its characters go; an erase on the first one's frame ends the line before it as it ended.
        {"rollup.scc", 22, TEdit::Delete, 1,
            {Text("9470 9470 4ac1 ce45 20d3 cd49 54c8 2057 4954 c820 54c8 4520 ce45 57d3 ae80", "9470 9470 942c 942c")}},
        {"rollup.scc", 22, TEdit::Delete, 3, {Text("9452 9452 5745 c154 c845 5220 ce45 5854", "9452 9452 942c 942c")}},
        // SAMI in two languages, each in SYNCs of its own, with SPAN and font markup and <br> forms.
        {"harbour.smi", 20, TEdit::Untouched, 0, {}},
        {"harbour.smi", 20, TEdit::Text, 1, {Text("Over here!\r\n", "Over here!X\r\n")}},
        {"harbour.smi", 20, TEdit::Text, 2, {Text("out there?</font>\r\n", "out there?</font>X\r\n")}},
        {"harbour.smi", 20, TEdit::Time, 2,
            {Text("<SYNC Start=7000><P Class=ENUSCC>", "<SYNC Start=7200><P Class=ENUSCC>"),
                Text("<SYNC Start=9500><P Class=ENUSCC>", "<SYNC Start=9900><P Class=ENUSCC>")}},
        // A deleted cue takes its own language's SYNCs alone: the other language's stay.
        {"harbour.smi", 20, TEdit::Delete, 1,
            {Text("<SYNC Start=4000><P Class=ENUSCC><SPAN Style=\"color:#FFFF00\">Man:</SPAN> Over here!\r\n", ""),
                Text("<SYNC Start=6200><P Class=ENUSCC>&nbsp;\r\n", "")}},
        // SAMI as most files are: the last cue has no end of its own, a ruby reading; CR LF.
        {"open_end.smi", 20, TEdit::Untouched, 0, {}},
        // Typed into the last cue: no end is made up for it.
        {"open_end.smi", 20, TEdit::Text, 2, {Text("\xE3\x81\x99\xE3\x82\x8B\xE3\x80\x82\r\n", "\xE3\x81\x99\xE3\x82\x8B\xE3\x80\x82X\r\n")}},
        {"open_end.smi", 20, TEdit::Text, 1, {Text("<br>\xE4\xBB\x8A\xE3\x81\xA0\xEF\xBC\x81\r\n", "<br>\xE4\xBB\x8A\xE3\x81\xA0\xEF\xBC\x81X\r\n")}},
        // Its end set: a SYNC clears it then; the cue before, ended by its start, gets one of its own.
        {"open_end.smi", 20, TEdit::Time, 2,
            {Text("<SYNC Start=7800>", "<SYNC Start=8000>"),
                Text("\xEF\xBC\x81\r\n", "\xEF\xBC\x81\r\n<SYNC Start=7800><P Class=JPCC>&nbsp;\r\n"),
                Text("\xE3\x82\x8B\xE3\x80\x82\r\n", "\xE3\x82\x8B\xE3\x80\x82\r\n<SYNC Start=11200><P Class=JPCC>&nbsp;\r\n")}},
        {"open_end.smi", 20, TEdit::Delete, 2,
            {Text("<SYNC Start=7800><P Class=JPCC><ruby>\xE5\xA4\x9C\xE6\x98\x8E<rp>(</rp><rt>\xE3\x82\x88\xE3\x81\x82</rt>"
                  "<rp>)</rp></ruby>\xE3\x81\x91\xE3\x81\xAB\xE5\x87\xBA\xE8\x88\xAA\xE3\x81\x99\xE3\x82\x8B\xE3\x80\x82\r\n",
                "<SYNC Start=7800><P Class=JPCC>&nbsp;\r\n")}},
        // SYNC and P on lines of their own, closed, a blank line before the body's end; LF.
        {"own_lines.smi", 20, TEdit::Untouched, 0, {}},
        {"own_lines.smi", 20, TEdit::Text, 3, {Text("at the end.</P>", "at the end.X</P>")}},
        {"own_lines.smi", 20, TEdit::Text, 1, {Text("the tides.</P>", "the tides.X</P>")}},
        {"own_lines.smi", 20, TEdit::Time, 0, {Text("<SYNC Start=\"0\">", "<SYNC Start=\"200\">"), Text("<SYNC Start=\"2500\">", "<SYNC Start=\"2900\">")}},
        // The cue before it was ended by its start: a SYNC that clears it there, laid out as the file's.
        {"own_lines.smi", 20, TEdit::Delete, 2, {Text("<P Class=\"ENUSCC\">First, the moon.</P>\n</SYNC>\n<SYNC Start=\"8000\">\n", "")}},
        {"own_lines.smi", 20, TEdit::Delete, 3, {Text("<SYNC Start=\"9000\">\n<P Class=\"ENUSCC\">Questions at the end.</P>\n</SYNC>\n", "")}},
        // SYNC, P and text on lines of their own, blocks parted by blank lines, most cues ended by the
        // next one's SYNC; CR LF.
        {"parted.smi", 20, TEdit::Untouched, 0, {}},
        {"parted.smi", 20, TEdit::Text, 3, {Text("Home at last.\r\n", "Home at last.X\r\n")}},
        // The cue before a deleted one is cleared where the deleted one started, in a block of its
        // own, blank lines around it as around every block.
        {"parted.smi", 20, TEdit::Delete, 1, {Text("Steady now,<br>steady.\r\n", "&nbsp;\r\n")}},
        {"parted.smi", 20, TEdit::Delete, 3, {Text("<SYNC Start=9000>\r\n<P Class=KRCC>\r\nHome at last.\r\n\r\n", "")}},
        // Started later: the cue before it, which its start ended, is cleared then in a block of its own.
        {"parted.smi", 20, TEdit::Time, 2,
            {Text("<SYNC Start=5600>\r\n<P Class=KRCC>\r\nLet go!",
                 "<SYNC Start=5600>\r\n<P Class=KRCC>\r\n&nbsp;\r\n\r\n<SYNC Start=5800>\r\n<P Class=KRCC>\r\nLet go!"),
                Text("<SYNC Start=8000>", "<SYNC Start=8400>")}},
        // MicroDVD as Subtitle Workshop writes it over an old rip: whole-cue codes, blanks after the
        // texts. Typed into a styled text, moved with it: the codes stay in their form, the blanks after it.
        {"workshop.sub", 12, TEdit::Untouched, 0, {}},
        {"workshop.sub", 12, TEdit::Text, 0, {Text("Lights...   \r\n", "Lights...X   \r\n")}, u"...", u"...X"},
        {"workshop.sub", 12, TEdit::TimeAndText, 0, {Text("{50}{112}{Y:i}Previously on Harbour Lights...   \r\n",
            "{55}{122}{Y:i}Previously on Harbour Lights...X   \r\n")}, u"...", u"...X"},
        {"workshop.sub", 12, TEdit::TimeAndText, 2, {Text("{212}{275}{C:$00FFFF}North, past the point. \r\n",
            "{217}{285}{C:$00FFFF}North, past the cape. \r\n")}, u"point", u"cape"},
        {"workshop.sub", 12, TEdit::TimeAndText, 3, {Text("{300}{362}- Hold the line!|- I'm trying!  \r\n",
            "{305}{372}- Hold the line!|- I'm trying!X  \r\n")}},
        // No end frame: one is written once the end is set.
        {"workshop.sub", 12, TEdit::Time, 4, {Text("{375}{}{Y:b}", "{380}{460}{Y:b}")}},
        // A new cue after the last one: parted from it by a blank line, as every block is, and so is
        // the SYNC that clears it.
        {"parted.smi", 20, TEdit::Insert, 3,
            {Text("Home at last.\r\n", "Home at last.\r\n\r\n<SYNC Start=12500><P Class=KRCC>New line</P></SYNC>\r\n\r\n"
                                         "<SYNC Start=13500><P Class=KRCC>&nbsp;</P></SYNC>\r\n")}},
        // SAMI as MAGpie writes it: each speaker's name a paragraph of its own beside the text, the
        // last cue with no end. An edit changes the paragraphs whose lines it changes; one that
        // takes a paragraph's every line, or joins two, writes the cue anew. An end is written only
        // where it was set.
        {"magpie.smi", 20, TEdit::Untouched, 0, {}},
        {"magpie.smi", 20, TEdit::Text, 3, {Text("<P Class=ENUSCC>Cast off!\r\n", "<P Class=ENUSCC>Cast off!X\r\n")}},
        {"magpie.smi", 20, TEdit::Text, 1,
            {Text("ID=Source>Captain\r\n<P Class=ENUSCC>Only", "ID=Source>Captain Reyes\r\n<P Class=ENUSCC>Only")},
            u"Captain", u"Captain Reyes"},
        {"magpie.smi", 20, TEdit::Text, 0,
            {Text("ID=Source>Harbour master\r\n<P Class=ENUSCC>Last boat tonight?",
                "ID=Source>Harbourmaster\r\n<P Class=ENUSCC>Last ferry tonight?")},
            u"Harbour master\r\nLast boat", u"Harbourmaster\r\nLast ferry"},
        {"magpie.smi", 20, TEdit::Text, 0, {Text("<P Class=ENUSCC>Last boat tonight?", "<P Class=ENUSCC>Last boat<br>tonight?")},
            u"boat ", u"boat\r\n"},
        {"magpie.smi", 20, TEdit::Text, 0,
            {Text("<SYNC Start=1000>\r\n<P Class=ENUSCC ID=Source>Harbour master\r\n<P Class=ENUSCC>Last boat tonight?\r\n"
                  "<SYNC Start=3500>\r\n<P Class=ENUSCC>&nbsp;\r\n",
                "<SYNC Start=1000><P Class=ENUSCC>Last boat tonight?</P></SYNC>\r\n"
                "<SYNC Start=3500><P Class=ENUSCC>&nbsp;</P></SYNC>\r\n")},
            u"Harbour master\r\n", u"", 1},
        {"magpie.smi", 20, TEdit::TimeAndText, 3,
            {Text("<SYNC Start=9500>\r\n<P Class=ENUSCC ID=Source>Captain\r\n<P Class=ENUSCC>Cast off!\r\n",
                "<SYNC Start=9500>\r\n<P Class=ENUSCC>&nbsp;\r\n<SYNC Start=9700>\r\n<P Class=ENUSCC ID=Source>Captain\r\n"
                "<P Class=ENUSCC>Cast off!X\r\n<SYNC Start=12900>\r\n<P Class=ENUSCC ID=Source>&nbsp;\r\n<P Class=ENUSCC>&nbsp;\r\n")}},
        // Two languages as MAGpie writes them, each with its speaker paragraph, a dialogue in two
        // paragraphs of one language; closed tags, indented. The other language's paragraphs stay.
        {"narrated.smi", 20, TEdit::Untouched, 0, {}},
        {"narrated.smi", 20, TEdit::Text, 0, {Text("the pools come alive.</P>", "the pools come alive.X</P>")}},
        {"narrated.smi", 20, TEdit::Text, 0, {Text(">Narrator</P>", ">Narrator (off)</P>")}, u"Narrator", u"Narrator (off)"},
        {"narrated.smi", 20, TEdit::Text, 2,
            {Text("- A crab!</P>\r\n  <P Class=ENUSCC>- Gently,", "- A crab?</P>\r\n  <P Class=ENUSCC>- Quietly,")},
            u"crab!\r\n- Gently", u"crab?\r\n- Quietly"},
        {"narrated.smi", 20, TEdit::Text, 1, {Text("<i>Look</i> under", "<i>Look</i><br>under")}, u"{/I} ", u"{/I}\r\n"},
        {"narrated.smi", 20, TEdit::Text, 1,
            {Text("<SYNC Start=5000>\r\n  <P Class=ENUSCC ID=Source>Guide</P>\r\n  <P Class=ENUSCC><i>Look</i> under this rock.</P>\r\n"
                  "  <P Class=FRFRCC ID=Source>Guide</P>\r\n  <P Class=FRFRCC><i>Regardez</i> sous ce rocher.</P>\r\n</SYNC>\r\n",
                "<SYNC Start=5000><P Class=ENUSCC>Guide: <i>Look</i> under this rock.</P><P Class=FRFRCC ID=Source>Guide</P>"
                "<P Class=FRFRCC><i>Regardez</i> sous ce rocher.</P></SYNC>\r\n")},
            u"Guide\r\n", u"Guide: ", 1},
        // SAMI as MAGpie writes a speech: a paragraph's text over indented lines, no end tags; CR LF.
        // Typed into, its lines and indentation stay; deleted, the cue the next one's start ended
        // keeps that end and the deleted cue's SYNC clears the screen in place.
        {"speech.smi", 20, TEdit::Untouched, 0, {}},
        {"speech.smi", 20, TEdit::Text, 1, {Text("should leave before it\r\n", "should leave before itX\r\n")}},
        {"speech.smi", 20, TEdit::Text, 3, {Text("keep the lights on </SPAN>", "keep the lamps on </SPAN>")}, u"lights", u"lamps"},
        {"speech.smi", 20, TEdit::Delete, 2,
            {Text("or wait until the evening,<br>\r\n          when the wind has dropped.", "&nbsp;")}},
        // SAMI in two languages as caption converters write it, each paragraph in a block of its
        // own lines with a style, a cue over two paragraphs; SYNCs with ids. A deleted cue is cleared
        // in place: its paragraphs keep their styles, its SYNC its id, the cue before its end.
        {"nets.smi", 20, TEdit::Untouched, 0, {}},
        {"nets.smi", 20, TEdit::Delete, 1,
            {Text("            Nets are out.\n", "            &nbsp;\n"), Text("            Hold the line.\n", "            &nbsp;\n")}},
        {"nets.smi", 20, TEdit::Text, 1, {Text("Hold the line.\n", "Hold the line.X\n")}},
        // SAMI with no language class, a dialogue's lines in paragraphs of their own; LF.
        {"unclassed.smi", 20, TEdit::Untouched, 0, {}},
        {"unclassed.smi", 20, TEdit::Text, 1, {Text("<P>- Why north?\n", "<P>- Why north?X\n")}},
        {"unclassed.smi", 20, TEdit::Text, 1, {Text("<P>- North.<P>", "<P>- South.<P>")}, u"North.", u"South."},
        {"unclassed.smi", 20, TEdit::Text, 2, {Text("river<br>goes", "river<br>still<br>goes")}, u"river\r\n", u"river\r\nstill\r\n"},
        // WebVTT with ruby and character references: typed beside them, they stay as they were written.
        {"ruby_refs.vtt", 32, TEdit::Untouched, 0, {}},
        {"ruby_refs.vtt", 32, TEdit::Text, 0, {Text("\n<ruby>", "\n\xE3\x80\x8C<ruby>")}, u"\u6771\u4eac", u"\u300c\u6771\u4eac"},
        {"ruby_refs.vtt", 32, TEdit::Text, 1, {Text("\n&#169; 2024", "\nCopyright &#169; 2024")}, u"\u00a9 2024", u"Copyright \u00a9 2024"},
        {"ruby_refs.vtt", 32, TEdit::Text, 2, {Text("&#x266A;\n", "&#x266A;\xE2\x99\xAA\n")}, u"\u266a", u"\u266a\u266a"},
        {"ruby_refs.vtt", 32, TEdit::Delete, 1, {Text("2\n00:00:04.000 --> 00:00:06.000\n&#169; 2024 Harbour Films &amp; friends\n\n", "")}},
        // WebVTT captions of a coding lesson: markup named in the text as references, beside voice and
        // class spans. Changed where the file's cue cannot take the edit in place, it is written anew,
        // and what was text stays text.
        {"tutorial.vtt", 32, TEdit::Untouched, 0, {}},
        {"tutorial.vtt", 32, TEdit::Text, 1, {Text("&lt;h1&gt; tags", "&lt;h2&gt; tags")}, u"<h1>", u"<h2>"},
        {"tutorial.vtt", 32, TEdit::Text, 1,
            {Text("Wrap the title in &lt;h1&gt; tags,\nthen close it with &lt;/h1&gt;.\n",
                "<i>Wrap the title in &lt;h1&gt; tags,\nthen close it with &lt;/h1&gt;.</i>\n")},
            u"Wrap the title in <h1> tags,\r\nthen close it with </h1>.", u"{I}Wrap the title in <h1> tags,\r\nthen close it with </h1>.{/I}"},
        {"tutorial.vtt", 32, TEdit::TimeAndText, 2,
            {Text("00:00:08.500 --> 00:00:11.000", "00:00:08.700 --> 00:00:11.400"),
                Text("<c.code>&lt;br&gt;</c>", "<c.code><i>&lt;br&gt;</i></c>")},
            u"<br>", u"{I}<br>{/I}"},
        // CEA-608 captions of music notes, each code sent twice: a note typed beside a note, one of two
        // taken out.
        {"music.scc", 22, TEdit::Untouched, 0, {}},
        {"music.scc", 22, TEdit::Text, 0, {Text("00:00:00;07\t9420", "00:00:00;05\t9420"), Text("2080 9137 9137 942f", "2080 9137 9137 9137 9137 942f")},
            u"\u266a", u"\u266a\u266a"},
        {"music.scc", 22, TEdit::Text, 2,
            {Text("00:00:08;20\t9420 9420 94ae 94ae 9470 9470 9137 9137 9137 9137", "00:00:08;22\t9420 9420 94ae 94ae 9470 9470 9137 9137")},
            u"\u266a\u266a", u"\u266a"},
        // A file that sends each special character once: the second note goes with a copy between.
        {"broadcast.scc", 22, TEdit::Text, 2, {Text("01:00:08:10\t9420", "01:00:08:08\t9420"), Text("6e80 9137 942c", "6e80 9137 9137 9137 942c")},
            u"\u266a", u"\u266a\u266a"},
    };
    return cases;
}

std::pair<int32_t, int32_t> Times(int32_t index)
{
    const std::vector<TCue> cues = EngineCues();
    return {cues[size_t(index)].initial, cues[size_t(index)].final};
}

class KeepEdits : public ::testing::TestWithParam<TKeepCase> {
protected:
    void SetUp() override { SetSubtitleWorkWithTags(1); }
    void TearDown() override { CloseSubtitleFile(); }
    QTemporaryDir dir;
};

TEST_P(KeepEdits, SavedFileIsTheLoadedOneWithExactlyTheEdit)
{
    const TKeepCase& c = GetParam();
    ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
    ASSERT_EQ(CurrentFormatIndex(), c.format);
    const std::vector<TCue> cues = EngineCues();
    const TCue cue = cues[size_t(c.cue)];
    switch (c.edit) {
    case TEdit::Untouched:
        // Every cue set to what it holds counts as untouched.
        for (size_t i = 0; i < cues.size(); ++i)
            ASSERT_TRUE(SetSubtitle(int32_t(i), cues[i].initial, cues[i].final, cues[i].text.c_str()));
        break;
    case TEdit::Text: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial, cue.final, Edited(c, cue.text).c_str())); break;
    case TEdit::Time: ASSERT_TRUE(SetSubtitle(c.cue, cue.initial + 200, cue.final + 400, cue.text.c_str())); break;
    case TEdit::TimeAndText:
        ASSERT_TRUE(SetSubtitle(c.cue, cue.initial + 200, cue.final + 400, Edited(c, cue.text).c_str()));
        break;
    case TEdit::Delete: ASSERT_TRUE(DeleteSubtitle(c.cue)); break;
    case TEdit::Insert: ASSERT_TRUE(InsertSubtitle(c.cue + 1, cue.final + 500, cue.final + 1500, u"New line")); break;
    }
    const QString out = dir.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(SaveFile(out, c.format));
    EXPECT_EQ(GetSavedAnewCount(), c.writtenAnew);
    QByteArray expected = ReadBytes(Fixture(c.file));
    for (const TChange& change : c.changes) {
        ASSERT_EQ(expected.count(change.was), 1) << change.was.toStdString();
        expected.replace(change.was, change.now);
    }
    const QByteArray saved = ReadBytes(out);
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_EQ(saved.toStdString(), expected.toStdString()); // as text, so a failure shows the lines that differ

    // Read back, the document holds the edit.
    ASSERT_TRUE(LoadFile(out, c.format));
    const std::vector<TCue> back = EngineCues();
    switch (c.edit) {
    case TEdit::Untouched: EXPECT_EQ(back, cues); break;
    case TEdit::Text: EXPECT_EQ(back[size_t(c.cue)].text, Edited(c, cue.text)); break;
    case TEdit::Time: EXPECT_EQ(Times(c.cue), std::make_pair(cue.initial + 200, cue.final + 400)); break;
    case TEdit::TimeAndText:
        EXPECT_EQ(back[size_t(c.cue)].text, Edited(c, cue.text));
        EXPECT_EQ(Times(c.cue), std::make_pair(cue.initial + 200, cue.final + 400));
        break;
    case TEdit::Delete: EXPECT_EQ(back.size(), cues.size() - 1); break;
    case TEdit::Insert:
        ASSERT_EQ(back.size(), cues.size() + 1);
        EXPECT_EQ(back[size_t(c.cue) + 1], (TCue{cue.final + 500, cue.final + 1500, u"New line"}));
        break;
    }
}

std::string CaseName(const ::testing::TestParamInfo<TKeepCase>& info)
{
    static const char* const kEdits[] = {"untouched", "text", "time", "timeandtext", "delete", "insert"};
    return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString() + "_" + kEdits[int(info.param.edit)] +
        std::to_string(info.param.cue) + (info.param.was.empty() ? "" : "_inside" + std::to_string(info.index));
}

INSTANTIATE_TEST_SUITE_P(Shapes, KeepEdits, ::testing::ValuesIn(Cases()), CaseName);

// What the grid shows of each shape's markup: styling as the system's tags, the rest never as text.
TEST(KeepEditsReading, MarkupReadsAsMarkup)
{
    SetSubtitleWorkWithTags(1);
    const struct {
        const char* file;
        int32_t cue;
        std::u16string text;
    } cases[] = {
        {"harbour.smi", 1, u"{C:#FFFF00}Man:{/C} Over here!"},
        {"harbour.smi", 2, u"Is anybody\r\n{C:#00FFFF}out there?{/C}"},
        {"harbour.smi", 3, u"{I}Thank you.{/I}\r\nGoodbye."},
        // HTML white space: the source's line breaks and indentation are one blank, <br> a line break.
        {"speech.smi", 1, u"The tide turns at noon, and every boat that means to leave should leave before it"},
        {"speech.smi", 2, u"or wait until the evening,\r\nwhen the wind has dropped."},
        {"speech.smi", 3, u"We will keep the lights on for those still out at sea."},
        {"nets.smi", 1, u"Nets are out.\r\nHold the line."},
        {"karaoke.dfxp", 0, u"Row, row, row your boat"},
        {"netflix.ttml", 1, u"{I}[horn blares]{/I}"},
        {"teletext_850.stl", 1, u"Caf\u00e9 au lait?"},
        {"open_cyrillic_30.stl", 1, u"{I}\u0413\u0434\u0435 \u043c\u044b?{/I}"},
        {"popon.scc", 1, u"Mr.\u00a0Smith?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
        EXPECT_EQ(EngineCues()[size_t(c.cue)].text, c.text);
    }
    CloseSubtitleFile();
}

// A ruby reading stands in brackets after its base, with tag handling on or off, in any format that
// holds one; the brackets a SAMI file gives for browsers without ruby are not shown twice.
TEST(KeepEditsReading, ARubyReadingStandsApartFromItsBase)
{
    const struct {
        const char* file;
        int32_t tags, cue;
        std::u16string text;
    } cases[] = {
        {"ruby_refs.vtt", 1, 0, u"\u6771\u4eac(\u3068\u3046\u304d\u3087\u3046)\u3078\u3088\u3046\u3053\u305d"},
        {"ruby_refs.vtt", 0, 0, u"\u6771\u4eac(\u3068\u3046\u304d\u3087\u3046)\u3078\u3088\u3046\u3053\u305d"},
        {"open_end.smi", 1, 2, u"\u591c\u660e(\u3088\u3042)\u3051\u306b\u51fa\u822a\u3059\u308b\u3002"},
        {"open_end.smi", 0, 2, u"\u591c\u660e(\u3088\u3042)\u3051\u306b\u51fa\u822a\u3059\u308b\u3002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.tags ? " with tags" : " without tags"));
        SetSubtitleWorkWithTags(c.tags);
        ASSERT_TRUE(LoadFile(Fixture(c.file), 0));
        EXPECT_EQ(EngineCues()[size_t(c.cue)].text, c.text);
    }
    SetSubtitleWorkWithTags(1);
    CloseSubtitleFile();
}

// SAMI markup never reaches a SubRip file as text; a SCC no-break space goes back as the code it
// was read from.
TEST(KeepEditsReading, ConvertedAndSavedMarkup)
{
    SetSubtitleWorkWithTags(1);
    QTemporaryDir dir;
    const QString srt = dir.filePath(QStringLiteral("harbour.srt"));
    ASSERT_TRUE(LoadFile(Fixture("harbour.smi"), 0));
    ASSERT_TRUE(SaveFile(srt, 25));
    const QByteArray converted = ReadBytes(srt);
    EXPECT_FALSE(converted.contains("SPAN")) << converted.toStdString();
    EXPECT_FALSE(converted.contains("face=")) << converted.toStdString();
    EXPECT_TRUE(converted.contains("<font color=\"#FFFF00\">Man:</font> Over here!")) << converted.toStdString();

    const QString scc = dir.filePath(QStringLiteral("popon.scc"));
    ASSERT_TRUE(LoadFile(Fixture("popon.scc"), 22));
    ASSERT_TRUE(SetSubtitle(1, Times(1).first, Times(1).second, u"Mr.\u00a0Jones?"));
    ASSERT_TRUE(SaveFile(scc, 22));
    EXPECT_TRUE(ReadBytes(scc).contains("cdf2 ae80 91b9")) << ReadBytes(scc).toStdString();
    ASSERT_TRUE(LoadFile(scc, 22));
    EXPECT_EQ(EngineCues()[1].text, u"Mr.\u00a0Jones?");
    CloseSubtitleFile();
}

} // namespace
