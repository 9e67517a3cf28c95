/*
 * Unit tests for two parts of the gpsd client that need no socket. TLineFramer cuts a byte stream
 * into lines of bounded length; ReadGpsdLine classifies one JSON line as a fix, a watch
 * acknowledgement or nothing. The framer tests split the same input at different points and expect
 * the same lines. The report tests pin which TPV fields a fix needs, when altitude becomes NaN,
 * and that malformed, partial or wrongly typed input gives Nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/linux/gpsd/gpsd_report.h"
#include "backends/linux/gpsd/line_framer.h"

namespace {

using gpsd::ReadGpsdLine;
using gpsd::TGpsdReport;
using gpsd::TLineFramer;
using TKind = TGpsdReport::TKind;

std::vector<std::string> Lines(TLineFramer& framer) {
  std::vector<std::string> lines;
  // Drains every complete line the framer holds, in order, until Next returns false.
  for (std::string line; framer.Next(line);) lines.push_back(line);
  return lines;
}

// Drains after each chunk, as a reader would after each receive, so every split point is
// exercised.
std::vector<std::string> FrameInChunks(const std::vector<std::string>& chunks, std::size_t maxLine) {
  TLineFramer framer(maxLine);
  std::vector<std::string> lines;
  for (const std::string& chunk : chunks) {
    framer.Append(chunk);
    for (std::string& line : Lines(framer)) lines.push_back(std::move(line));
  }
  return lines;
}

TEST(GpsdLineFramer, CutsLinesWhereverTheChunksEnd) {
  using TLinesList = std::vector<std::string>;
  struct TCase {
    const char* Name;
    TLinesList Chunks;
    TLinesList Lines;
  } cases[] = {
      {"two lines in one chunk", {"a\r\nbb\n"}, {"a", "bb"}},
      {"a line cut in two", {"{\"cla", "ss\":1}\r\n"}, {"{\"class\":1}"}},
      {"carriage return and line feed apart", {"abc\r", "\n"}, {"abc"}},
      {"empty lines", {"\n\r\n"}, {"", ""}},
      {"an unfinished line waits", {"done\nhalf"}, {"done"}},
      {"a line exactly at the bound", {"123456789012\n"}, {"123456789012"}},
      {"a bare carriage return is not an end", {"a\rb\n"}, {"a\rb"}},
      {"NUL bytes pass through", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // With a bound of 12, a 12-character line is still returned, so the line ending does not count
    // against the bound. Only LF ends a line, a CR directly before it is stripped, and an
    // unfinished tail is held.
    EXPECT_EQ(FrameInChunks(c.Chunks, 12), c.Lines);
  }
}

// A line past the bound is dropped whole, however it arrives, and the next
// line is read as usual.
TEST(GpsdLineFramer, DropsALineLongerThanTheBoundAndResumesAfterIt) {
  const std::string longLine(100, 'x');
  struct TCase {
    const char* Name;
    std::vector<std::string> Chunks;
  } cases[] = {
      {"in one chunk", {longLine + "\nok\n"}},
      {"complete, then the next line", {longLine + "\n", "ok\n"}},
      {"byte by byte", {}},
      {"cut past the bound, end later", {longLine.substr(0, 50), longLine.substr(50), "\nok\n"}},
      {"cut just past the bound", {longLine.substr(0, 9), longLine.substr(9) + "\nok\n"}},
  };
  // This case is filled here because it needs longLine: 104 one-byte chunks, the 100 x's followed
  // by "\nok\n".
  for (char c : longLine + "\nok\n") cases[2].Chunks.push_back(std::string(1, c));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // With a bound of 8, the chunks cut at 9 bytes already pass the bound before any newline
    // arrives.
    EXPECT_EQ(FrameInChunks(c.Chunks, 8), std::vector<std::string>{"ok"});
  }
}

TEST(GpsdLineFramer, HoldsNoMoreThanTheBoundWhileDroppingAnEndlessLine) {
  TLineFramer framer(1000);
  const std::string chunk(4096, '[');
  // About 4 MB of '[' arrive with no newline, yet the framer never holds more than its 1000-byte
  // bound; the "]" that follows still belongs to the dropped line.
  for (int i = 0; i < 1000; ++i) {
    framer.Append(chunk);
    EXPECT_TRUE(Lines(framer).empty());
    ASSERT_LE(framer.Buffered(), 1000u);
  }
  framer.Append("]\n{}\n");
  EXPECT_EQ(Lines(framer), std::vector<std::string>{"{}"});
}

TEST(GpsdLineFramer, ClearForgetsAHalfLine) {
  TLineFramer framer(100);
  // Half a line is buffered and then discarded, so "{}" starts a fresh line.
  framer.Append("{\"class\":\"TP");
  framer.Clear();
  framer.Append("{}\n");
  EXPECT_EQ(Lines(framer), std::vector<std::string>{"{}"});
}

TEST(GpsdReport, TakesTheFixOfATimePositionReport) {
  const double nan = NAN;
  struct TCase {
    const char* Line;
    double Latitude, Longitude, Altitude;
  } cases[] = {
      {R"({"class":"TPV","device":"tcp://127.0.0.1:1","mode":3,"time":"2024-01-01T12:00:00.000Z",)"
       R"("lat":48.8566,"lon":2.3522,"alt":35.0,"altHAE":35.0,"altMSL":35.0,"speed":0.0})",
       48.8566, 2.3522, 35.0},
      {R"({"class":"TPV","mode":3,"lat":-33.8688,"lon":151.2093,"altMSL":-2.25})", -33.8688, 151.2093, -2.25},
      {R"({"class":"TPV","mode":2,"lat":-22.9068,"lon":-43.1729,"altMSL":12})", -22.9068, -43.1729, nan},
      {R"({"class":"TPV","mode":3,"lat":1,"lon":2})", 1, 2, nan},
      {R"({"class":"TPV","mode":3,"lat":1,"lon":2,"altMSL":"high"})", 1, 2, nan},
      {R"({"lon":2,"mode":3,"lat":1,"class":"TPV","altMSL":7})", 1, 2, 7},
      {R"( {"class":"TPV","mode":3,"lat":1,"lon":2})", 1, 2, nan},
      // Range is the location sensor's check: the report passes the numbers on.
      {R"({"class":"TPV","mode":3,"lat":1e308,"lon":-1e308,"altMSL":1e308})", 1e308, -1e308, 1e308},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const TGpsdReport report = ReadGpsdLine(c.Line);
    ASSERT_EQ(report.Kind, TKind::Fix);
    EXPECT_EQ(report.Latitude, c.Latitude);
    EXPECT_EQ(report.Longitude, c.Longitude);
    if (std::isnan(c.Altitude))
      EXPECT_TRUE(std::isnan(report.Altitude));
    else
      EXPECT_EQ(report.Altitude, c.Altitude);
  }
}

TEST(GpsdReport, EverythingElseTellsNothing) {
  const std::string nested(3000, '[');
  const std::string deep = R"({"class":"TPV","mode":3,"lat":1,"lon":2,"x":)" + nested + std::string(3000, ']') + "}";
  // The bytes begin with NUL, so the string is built with an explicit length; as a C string it
  // would be empty.
  static const char binaryBytes[] = "\x00\xff\x7f{\"class\":\"TPV\"\x80\x01";
  const std::string binary(binaryBytes, sizeof binaryBytes - 1);
  const std::string badText = "{\"class\":\"TPV\xff\",\"mode\":3,\"lat\":1,\"lon\":2}";
  const std::string fixThenNul = std::string(R"({"class":"TPV","mode":3,"lat":7,"lon":7,"altMSL":7})") + '\0' + "garbage";
  const char* const lines[] = {
      "",
      "{}",
      "[]",
      "null",
      "garbage",
      R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})",
      R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/x"},{}]})",
      R"({"class":"SKY","satellites":[{"PRN":4,"el":45,"az":90,"ss":40,"used":true}]})",
      R"({"class":"TPV","mode":1})",
      R"({"class":"TPV","mode":0,"lat":1,"lon":2})",
      R"({"class":"TPV","mode":4,"lat":1,"lon":2})",
      R"({"class":"TPV","mode":3.0,"lat":1,"lon":2})",
      R"({"class":"TPV","mode":"3","lat":1,"lon":2})",
      R"({"class":"TPV","lat":1,"lon":2})",
      R"({"class":"TPV","mode":3,"lat":1})",
      R"({"class":"TPV","mode":3,"lat":"1","lon":2})",
      R"({"class":"TPV","mode":3,"lat":null,"lon":2})",
      R"({"class":"TPV","mode":3,"lat":NaN,"lon":2})",
      R"({"class":"TPV","mode":3,"lat":Infinity,"lon":2})",
      R"({"class":"TPV","mode":3,"lat":1,"lon":2)",
      R"({"class":"TPV","mode":3,"lat":1,"lon":2}})",
      R"({"class":"TPV","mode":3,"lat":1,"lon":2} trailing)",
      R"({"class":"tpv","mode":3,"lat":1,"lon":2})",
      R"({"class":["TPV"],"mode":3,"lat":1,"lon":2})",
      R"({"mode":3,"lat":1,"lon":2})",
      R"([{"class":"TPV","mode":3,"lat":1,"lon":2}])",
      nested.c_str(),
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ReadGpsdLine(line).Kind, TKind::Nothing);
  }
  // These inputs go in as std::string with their full length: raw binary, invalid UTF-8, and a
  // valid fix followed by NUL and garbage all give Nothing.
  EXPECT_EQ(ReadGpsdLine(binary).Kind, TKind::Nothing);
  EXPECT_EQ(ReadGpsdLine(badText).Kind, TKind::Nothing);
  EXPECT_EQ(ReadGpsdLine(fixThenNul).Kind, TKind::Nothing);
  // Depth alone does not spoil a report: the deep value is simply dropped.
  EXPECT_EQ(ReadGpsdLine(deep).Kind, TKind::Fix);
}

TEST(GpsdReport, AWatchAnswerMeansTheStreamIsOn) {
  EXPECT_EQ(ReadGpsdLine(R"({"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0})").Kind,
            TKind::WatchAccepted);
  // The request text is fixed byte for byte and ends with a newline.
  EXPECT_EQ(gpsd::WatchRequest, "?WATCH={\"enable\":true,\"json\":true}\n");
}

}  // namespace
