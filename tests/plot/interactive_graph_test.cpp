// The interactive x/y graph answered from the command stream: menu choices,
// the two zoom corners, the help window and the PostScript file name are
// typed, as a macro gives them. The window is a recording device; the
// PostScript back end is the real one, rendered by Ghostscript.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "gui/graphics_open.h"
#include "gui/postscript_output.h"
#include "plot/plot_settings.h"
#include "plot_dialogues/interactive_graph.h"
#include "services/io_state.h"
#include "services/number_to_text.h"
#include "services/runtime_options.h"
#include "tests/plot/drawing_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct InteractiveGraph : Drawing {
  void SetUp() override {
    Drawing::SetUp();
    use_real_device(dg_class_postscript);
    gs_def_graphics(status);
    ASSERT_EQ(status, st_good_value);
    char name[] = "/tmp/venso_graph_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    std::remove(path.c_str());
  }
  void TearDown() override {
    int s = st_good_value;
    gs_close_ps(s);
    std::remove(path.c_str());
    std::remove((path + ".png").c_str());
    Drawing::TearDown();
  }

  // Runs the graph of one curve (x = 0..10, y = x squared) on the typed
  // input, then writes the state it left: status, automatic flags, range
  // and axes flags, and whether the window was told the file is finished.
  std::string run(const std::string& input) {
    return with_piped_stdin(input, [] {
      char arg0[] = "venso", arg1[] = "-com";
      char* argv[] = {arg0, arg1};
      io_set_args(2, argv);
      int s = st_good_value;
      io_mset_options(s);
      std::vector<float> x(11), y(11), e(11, 0.0f);
      for (int i = 0; i <= 10; ++i) {
        x[i] = static_cast<float>(i);
        y[i] = static_cast<float>(i * i);
      }
      const int str[1] = {1}, end[1] = {11};
      // A linear Y axis stores its automatic ticks; a logarithmic one does not.
      bool tick_auto = true;
      float first0 = 0, interval0 = 0, first1 = 0, interval1 = 0;
      int number0 = 0, number1 = 0;
      gs_set_ylticks(true, -7.0f, 7.0f, 77, s);
      gs_inq_ylticks(tick_auto, first0, interval0, number0, s);
      gs_int_xyegraph(11, 1, 1, str, end, x.data(), y.data(), e.data(), e.data(), e.data(),
                      e.data(), "Squares", "X", "Y", s);
      bool a1 = false, a2 = false, a3 = false, a4 = false, xl = false, yl = false;
      float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      int q = st_good_value;
      gs_inq_autoddr(a1, a2, a3, a4, q);
      gs_inq_ddr(x1, y1, x2, y2, q);
      gs_inq_axesloglin(xl, yl, q);
      gs_inq_ylticks(tick_auto, first1, interval1, number1, q);
      const bool linear_ticks = number1 != number0 || first1 != first0 || interval1 != interval0;
      bool finished = false;
      int helps = 0;
      for (const KeptText& t : kept_texts) {
        finished = finished || t.text.find("FINISHED WRITING FILE") != std::string::npos;
        helps += t.text.find(": ") != std::string::npos &&
                 (t.text.rfind("EXIT:", 0) == 0 || t.text.rfind("?:", 0) == 0 ||
                  t.text.rfind("PRINT:", 0) == 0 || t.text.rfind("ZOOM IN:", 0) == 0 ||
                  t.text.rfind("FULL UN-ZOOM:", 0) == 0);
      }
      std::printf("\nRESULT status %d auto %d%d%d%d range %g %g %g %g axes %d%d finished %d "
                  "helps %d linear %d code %d\n",
                  s == st_good_value, a1, a2, a3, a4, static_cast<double>(x1),
                  static_cast<double>(y1), static_cast<double>(x2), static_cast<double>(y2), xl,
                  yl, finished, helps, linear_ticks, s);
    });
  }
  std::string path;
};

std::string result_line(const std::string& out) {
  const std::size_t at = out.find("RESULT ");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

TEST_F(InteractiveGraph, ZoomAndFullUnzoom) {
  struct Case {
    const char* name;
    std::string input, result;
  };
  const Case cases[] = {
      {"zoom by two corners", "ZOOM IN\n2\n6\n30\n2\n80\nEXIT\n",
       "RESULT status 1 auto 0000 range 2 30 6 80 axes 11"},
      {"corners in either order", "ZOOM IN\n2\n6\n80\n2\n30\nEXIT\n",
       "RESULT status 1 auto 0000 range 2 30 6 80 axes 11"},
      {"full un-zoom after zoom", "ZOOM IN\n2\n6\n30\n2\n80\nFULL UN-ZOOM\nEXIT\n",
       "RESULT status 1 auto 1111 range -0.5 -5 10.5 105 axes 11"},
      {"an escape at the corners ends only the zoom", "ZOOM IN\n\\\\\nEXIT\n",
       "RESULT status 1 auto 1111 range -0.5 -5 10.5 105 axes 11"},
      {"the end of the input leaves the graph", "ZOOM IN\n", "RESULT status 1 auto"},
      {"a word that is no choice is asked again", "ZOOM OUT\nEXIT\n",
       "RESULT status 1 auto 1111"},
  };
  for (const Case& c : cases) {
    const std::string out = run(c.input);
    EXPECT_EQ(result_line(out).rfind(c.result, 0), 0u) << c.name << "\n" << out;
  }
}

TEST_F(InteractiveGraph, HelpShowsTheFiveChoices) {
  const std::string out = run("?\nO.K.\nEXIT\n");
  EXPECT_EQ(result_line(out).rfind("RESULT status 1", 0), 0u) << out;
  EXPECT_NE(result_line(out).find("helps 5"), std::string::npos) << out;
}

// The Y axis follows the logarithmic intensity scaling while shown, and the
// caller's axes come back.
TEST_F(InteractiveGraph, AxesFollowTheIntensityScaling) {
  const std::string linear = run("EXIT\n");
  EXPECT_NE(result_line(linear).find("linear 1"), std::string::npos) << linear;
  dg_set_logzscaling(true, status);
  gs_set_dataloglin(true, false, status);
  ASSERT_EQ(status, st_good_value);
  const std::string out = run("EXIT\n");
  EXPECT_EQ(result_line(out).rfind("RESULT status 1", 0), 0u) << out;
  EXPECT_NE(result_line(out).find("axes 11"), std::string::npos) << out;
  EXPECT_NE(result_line(out).find("linear 0"), std::string::npos) << out;
}

// "PRINT" writes the graph to a PostScript file that Ghostscript renders,
// and says so; the graph is still served afterwards.
TEST_F(InteractiveGraph, PrintWritesAFinishedFile) {
  const std::string out = run("PRINT\n" + path + "\nZOOM IN\n2\n6\n30\n2\n80\nEXIT\n");
  EXPECT_EQ(result_line(out).rfind("RESULT status 1 auto 0000 range 2 30 6 80", 0), 0u) << out;
  EXPECT_NE(result_line(out).find("finished 1"), std::string::npos) << out;
  const std::string file = read_all(path);
  ASSERT_EQ(file.rfind("%!PS-Adobe", 0), 0u) << out;
  const std::string end = "% End of PostScript file\n";
  ASSERT_GE(file.size(), end.size());
  EXPECT_EQ(file.substr(file.size() - end.size()), end);
  const std::string png = path + ".png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r30 -sOutputFile=" +
                              png + " " + path + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript refused the file";
  EXPECT_GT(read_all(png).size(), 100u);
}

// By the pointer: a click in the graph shows its data coordinates and
// redraws nothing; the graph is served until the events run out.
TEST_F(InteractiveGraph, ClickShowsTheGraphCoordinates) {
  const std::string out = with_piped_stdin("", [] {
    std::vector<float> x(11), y(11), e(11, 0.0f);
    for (int i = 0; i <= 10; ++i) {
      x[i] = static_cast<float>(i);
      y[i] = static_cast<float>(i * i);
    }
    const int str[1] = {1}, end[1] = {11};
    scripted_queue = true;
    scripted_events = {{0, 0.3f, 0.5f, ""}};
    int s = st_good_value;
    gs_int_xyegraph(11, 1, 1, str, end, x.data(), y.data(), e.data(), e.data(), e.data(),
                    e.data(), "Squares", "X", "Y", s);
    float wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0, px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    int q = st_good_value;
    gs_inq_dddr(wx1, wy1, wx2, wy2, q);
    gs_inq_dgpp(px1, py1, px2, py2, q);
    const float cx = wx1 + (0.3f - px1) / (px2 - px1) * (wx2 - wx1);
    const float cy = wy1 + (0.5f - py1) / (py2 - py1) * (wy2 - wy1);
    int shown = 0, graphs = 0;
    for (const KeptText& t : kept_texts) {
      shown += t.text == " X = " + io_rtoc(cx) || t.text == " Y = " + io_rtoc(cy);
      graphs += t.text == "Squares";
    }
    std::printf("\nRESULT shown %d graphs %d stopped %d\n", shown, graphs,
                s == scripted_queue_empty);
  });
  EXPECT_EQ(result_line(out), "RESULT shown 2 graphs 1 stopped 1") << out;
}

}  // namespace
