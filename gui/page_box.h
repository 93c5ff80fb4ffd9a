// A rectangle of the page, in page coordinates, as the widgets record them.
#pragma once

struct GsBox {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Strictly inside: a click on an edge belongs to neither neighbour.
  bool holds(float x, float y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
};
