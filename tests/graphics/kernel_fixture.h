// A freshly opened graphics kernel for each test, with recording devices in
// place of the back ends unless a test asks for the real ones.
#pragma once

#include <gtest/gtest.h>

#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "tests/graphics/recording_device.h"

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st_def_system(status);
    old_x11 = dg_replace_device(dg_class_x11, &recording_device<dg_class_x11>());
    old_ps = dg_replace_device(dg_class_postscript, &recording_device<dg_class_postscript>());
    reset_kernel();
    device_log.clear();
    failing_classes.clear();
    image_result = 0;
    scripted_type = 0;
    scripted_x = scripted_y = 0.0f;
    scripted_text.clear();
    scripted_resize = false;
    scripted_events.clear();
    scripted_queue = false;
  }
  // The kernel is left closed, as a later test of the process finds it at
  // program start.
  void TearDown() override {
    close_kernel();
    dg_replace_device(dg_class_x11, old_x11);
    dg_replace_device(dg_class_postscript, old_ps);
  }
  // Puts the real back end of a class back in place.
  void use_real_device(int wk_class) {
    dg_replace_device(wk_class, wk_class == dg_class_x11 ? old_x11 : old_ps);
  }
  // Closes every workstation and the system, with what dg_open does not
  // set back as at program start.
  void close_kernel() {
    int s = st_good_value;
    while (dg_db_system.count > 0) dg_close_wk(dg_db_system.id[0], s);
    if (dg_db_system.open == 1) dg_close(s);
    dg_db_rastermode.raster_mode = false;
    dg_db_unity.saved = false;
    dg_db_colours.log_zscaling = false;
    dg_db_colours.rgb.fill(0.0f);
    dg_db_textatts.height = 0.0f;
  }
  // Closes every workstation and opens the system afresh.
  void reset_kernel() {
    close_kernel();
    int s = st_good_value;
    dg_open(0, s);
    ASSERT_EQ(s, st_good_value);
  }
  // Opens and activates a workstation; the log is cleared afterwards.
  void open_active(int id, int type) {
    dg_open_wk(id, 17, type, status);
    dg_activate_wk(id, status);
    ASSERT_EQ(status, st_good_value);
    device_log.clear();
  }

  int status = st_good_value;
  const DgDevice* old_x11 = nullptr;
  const DgDevice* old_ps = nullptr;
};
