/*
 * Keeps the workstation table and sets the kernel's starting state, both held in global records.
 * Opening the system empties the table and loads the defaults; opening a workstation then takes
 * the first free slot, opens its device and records it, and activation lets output reach it.
 * Closing a workstation moves later slots down, so the recorded ones fill the first `count` places
 * without gaps. State changes and updates find their slot by id and write a message when there is
 * none.
 */
#include "graphics/workstations.h"

#include "graphics/colour_table.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "services/directories.h"
#include "services/terminal_output.h"

namespace {

// Slot of an id for the state changes; writes the unknown-id error.
int known_slot(int id, const char* unknown) {
  const int slot = dg_find_slot(id);
  if (slot < 0) dg_say(unknown);
  return slot;
}

// Moves a workstation from state `from` to `to`; a workstation already in
// `to` gets `already`, a free slot `not_open`.
void change_state(int id, int from, int to, const char* position, const char* unknown,
                  const char* already, const char* not_open, int& status) {
  // A bad id sets the status, while an unknown id or a wrong state only writes a message and
  // leaves the status good. Activation passes open as `from` and active as `to`; deactivation
  // swaps them.
  if (st_bad(position, status)) return;
  if (id < 1) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  const int slot = known_slot(id, unknown);
  if (slot < 0) return;
  int& state = dg_db_system.state[static_cast<std::size_t>(slot)];
  if (state == from) state = to;
  else if (state == to) dg_say(already);
  else dg_say(not_open);
}

}  // namespace

void dg_open(int option, int& status) {
  static constexpr char position[] = "Subroutine DG_OPEN V0.10";
  if (st_bad(position, status)) return;
  if (option != 0) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  DgDbSystem& sys = dg_db_system;
  // A second open returns before the resets below, so workstations and settings in use are kept.
  if (sys.open == 1) {
    dg_say("WARNING: Daro Graphics system is already open ! (DG_OPEN)");
    return;
  }
  sys.open = 1;
  sys.count = 0;
  // Slot choice in dg_open_wk looks at the state alone, so marking each slot free empties the
  // table without clearing its other fields.
  sys.state.fill(dg_state_free);
  dg_db_openwk = DgDbOpenwk{};

  // Window, viewport and clip window all start as the portrait page. With equal limits the mapping
  // changes nothing: data 0.5 is page 0.5.
  DgDbTransform& t = dg_db_transform;
  t.wx1 = t.vx1 = t.cx1 = 0.0f;
  t.wy1 = t.vy1 = t.cy1 = 0.0f;
  t.wx2 = t.vx2 = t.cx2 = dg_page_short;
  t.wy2 = t.vy2 = t.cy2 = dg_page_long;

  std::string os_name, machine_name;
  io_system_name(os_name, machine_name, status);
  DgDbColours& c = dg_db_colours;
  // In both ranges the image colours start eight above the lowest index (0 and 8, 41 and 49),
  // which leaves the first eight indices out of images.
  if (os_name == "WINDOWS") {
    c.min_index = 0;
    c.max_index = 255;
    c.min_image = 8;
    c.max_image = 255;
  } else {
    c.min_index = 41;
    c.max_index = 250;
    c.min_image = 49;
    c.max_image = 250;
  }
  c.shared_cells = 108;
  c.private_size = 256;
  dg_def_colours(status);

  DgDbRastermode& r = dg_db_rastermode;
  r.raster_mode = false;
  r.size = 707;
  r.x_offset = r.y_offset = 0.0f;
  r.x_scale = r.y_scale = 707.0f;
  r.line_colour = 1;
  r.line_style = 1;
  r.line_width = 1.0f;
  r.fill_colour = 2;
  r.marker_type = 2;
  r.marker_colour = 2;
  r.marker_scale = 1.0f;
  r.marker_width = 1.0f;
  dg_db_resolution = 600;

  DgDbTextatts& text = dg_db_textatts;
  text.font = 1;
  text.colour = 2;
  text.horizontal = 0;
  text.vertical = 0;
  text.angle = 0.0f;
}

void dg_close(int& status) {
  if (st_bad("Subroutine DG_CLOSE V0.1", status)) return;
  if (dg_db_system.open == 0) {
    dg_say("WARNING: Daro Graphics system is already closed ! (DG_CLOSE)");
    return;
  }
  // Only the flag is cleared. Slots and device counters stay, and dg_close_wk does not ask for an
  // open system, so a recorded workstation can still be closed afterwards.
  dg_db_system.open = 0;
}

void dg_open_wk(int id, int connection, int device_type, int& status) {
  static constexpr char position[] = "Subroutine DG_OPEN_WK V0.7";
  if (st_bad(position, status)) return;
  if (id < 1) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  DgDbSystem& sys = dg_db_system;
  if (sys.open != 1) {
    dg_say("WARNING: Daro Graphics system is not open (DG_OPEN_WK)");
    return;
  }
  if (dg_find_slot(id) >= 0) {
    dg_say("WARNING: Workstation already open (DG_OPEN_WK)");
    return;
  }
  // The warning does not end the call: with a full table the search below finds no free slot, and
  // that sets the error status.
  if (sys.count == dg_max_workstations)
    dg_say("WARNING: Maximum number of workstations are already open (DG_OPEN_WK)");
  int slot = -1;
  for (int k = 0; k < dg_max_workstations && slot < 0; ++k)
    if (sys.state[static_cast<std::size_t>(k)] == dg_state_free) slot = k;
  if (slot < 0) {
    st_set(dg_bad_workstation, position, status);
    return;
  }

  // Two lookups: the type number gives the page size and a class, and the class gives the device.
  // Several types can therefore share one device.
  const DgDeviceType* type = dg_device_type(device_type);
  const DgDevice* device = type != nullptr ? dg_device(type->wk_class) : nullptr;
  if (device == nullptr) {
    dg_say("WARNING: Unknown graphics device type (DG_OPEN_WK)");
    return;
  }
  // open_count is a pointer to member that picks this device's own counter in dg_db_openwk. The
  // reference serves the limit check here and the increment at the end.
  int& open_count = dg_db_openwk.*(device->open_count);
  if (open_count > 0) {
    dg_say(device->max_open_warning);
    return;
  }
  // The table and both counters are touched only after the device has opened, so a failed open
  // leaves the slot free.
  if (!device->open(*type, connection, status)) return;

  const auto s = static_cast<std::size_t>(slot);
  sys.id[s] = id;
  sys.connection[s] = connection;
  sys.type[s] = device_type;
  sys.wk_class[s] = type->wk_class;
  sys.state[s] = dg_state_open;
  sys.page_x[s] = type->page_x;
  sys.page_y[s] = type->page_y;
  ++sys.count;
  ++open_count;
}

void dg_close_wk(int id, int& status) {
  static constexpr char position[] = "Subroutine DG_CLOSE_WK V0.2";
  if (st_bad(position, status)) return;
  if (id < 1) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  const int slot = known_slot(id, "ERROR: Workstation ID is unknown (DG_CLOSE_WK)");
  if (slot < 0) return;
  DgDbSystem& sys = dg_db_system;
  // The device must be counted down and closed before the slots move, because afterwards this slot
  // may describe another workstation.
  if (const DgDevice* device = dg_device(sys.wk_class[static_cast<std::size_t>(slot)])) {
    --(dg_db_openwk.*(device->open_count));
    device->close();
  }
  // Closing slot 0 of three copies slot 1 to 0 and slot 2 to 1, then frees slot 2 and leaves a
  // count of 2. The fields of a slot must move together, so a field added to the table needs a
  // copy here too.
  for (int k = slot; k + 1 < sys.count; ++k) {
    const auto to = static_cast<std::size_t>(k), from = to + 1;
    sys.id[to] = sys.id[from];
    sys.connection[to] = sys.connection[from];
    sys.type[to] = sys.type[from];
    sys.wk_class[to] = sys.wk_class[from];
    sys.state[to] = sys.state[from];
    sys.page_x[to] = sys.page_x[from];
    sys.page_y[to] = sys.page_y[from];
  }
  // After the shift the last used slot is a leftover duplicate, or the closed workstation itself
  // when that was the last one. The old count is needed here, hence the decrement comes after.
  sys.state[static_cast<std::size_t>(sys.count - 1)] = dg_state_free;
  --sys.count;
}

void dg_activate_wk(int id, int& status) {
  change_state(id, dg_state_open, dg_state_active, "Subroutine DG_ACTIVATE_WK V0.1",
               "ERROR: Workstation ID is unknown (DG_ACTIVATE_WK)",
               "WARNING: Workstation is already active (DG_ACTIVATE_WK)",
               "ERROR: Workstation is not open (DG_ACTIVATE_WK)", status);
}

void dg_deactivate_wk(int id, int& status) {
  change_state(id, dg_state_active, dg_state_open, "Subroutine DG_DEACTIVATE_WK V0.1",
               "ERROR: Workstation ID is unknown (DG_DEACTIVATE_WK)",
               "WARNING: Workstation is not active (DG_DEACTIVATE_WK)",
               "ERROR: Workstation is not open (DG_DEACTIVATE_WK)", status);
}

void dg_update(int id, int, int& status) {
  if (st_bad("Function DG_UPDATE V0.1", status)) return;
  const int slot = known_slot(id, "ERROR: Workstation ID is unknown (DG_UPDATE)");
  if (slot < 0) return;
  // The state is not looked at. A nonzero result from the device becomes an error status.
  if (const DgDevice* device = dg_device(dg_db_system.wk_class[static_cast<std::size_t>(slot)]))
    if (device->update(status) != 0) st_set(dg_failed, "Function DG_UPDATE V0.1", status);
}

void dg_set_colourindices(int shared_cells, int private_size, int& status) {
  if (st_bad("Function DG_SET_COLOURINDICES V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_SET_COLOURINDICES)")) return;
  dg_db_colours.shared_cells = shared_cells;
  dg_db_colours.private_size = private_size;
}

void dg_set_resolution(int resolution, int& status) {
  static constexpr char position[] = "Subroutine DG_SET_RESOLUTION V0.1";
  if (st_bad(position, status)) return;
  if (resolution < 1) {
    st_set(dg_bad_xinteger, position, status);
    return;
  }
  dg_db_resolution = resolution;
}

void dg_inq_maxpc(int id, float& x_extent, float& y_extent, int& status) {
  if (st_bad("Function DG_INQ_MAXPC V0.2", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  const int slot = dg_find_slot(id);
  if (slot < 0) {
    x_extent = dg_page_short;
    y_extent = dg_page_long;
    return;
  }
  x_extent = dg_db_system.page_x[static_cast<std::size_t>(slot)];
  y_extent = dg_db_system.page_y[static_cast<std::size_t>(slot)];
}

void dg_inq_colourmapping(int& mapping, int& depth, int& status) {
  static constexpr char position[] = "Function DG_INQ_COLOURMAPPING V0.1";
  if (st_bad(position, status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_COLOURMAPPING)")) return;
  // A device without this function answers 0, which counts as success, and leaves mapping and
  // depth as the caller passed them.
  dg_dispatch(dg_state_active, dg_failed, position, status, [&](const DgDevice& d, int& s) {
    return d.inq_colourmapping != nullptr ? d.inq_colourmapping(mapping, depth, s) : 0;
  });
}

bool dg_window_open() { return dg_find_slot(1) >= 0; }

// Both tests are needed because slots outlive dg_close.
bool dg_window_drawable() { return dg_db_system.open == 1 && dg_window_open(); }

bool dg_x11_open() { return dg_db_openwk.x11 != 0; }
