// Position of a template in a 2-D array by the plain cross-correlation sum
// (data times template over their overlap, not normalised): an exhaustive
// search at whole elements and a climb on a finer grid.
//
// The template has its own dimensions and a used size nx by ny; its centre
// element is (nx/2 + 1, ny/2 + 1). Only data elements inside the region take
// part. Faults: 20001 (xmaxdat or the template X dimension below 1), 20002
// (the Y ones), 20005 / 20006 (region, or a used size outside the template);
// no output changes then.
#pragma once

// Tries every centre (xc, yc) of the search range, Y outer, X inner; template
// element (i, j) lies on data element (xc - nx/2 - 1 + i, yc - ny/2 - 1 + j).
// The first largest sum wins. An empty range leaves best_x, best_y as they
// were.
void ma_centre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const float* data, int xmaxtemplate, int ymaxtemplate, int nx, int ny,
               const float* templ, int xsearch_start, int ysearch_start, int xsearch_end,
               int ysearch_end, int& best_x, int& best_y, int& status);

// Climbs from (x, y), in fine units (data element p spans ox (p - 1) + 1 ..
// ox p; the template is sampled ox by oy times finer than the data), to the
// neighbour of largest sum until none is better: found false when the climb
// passes xdistance or ydistance from the start (the position is then the one
// just reached). After a step along +X (or -X) alone only the diagonal
// candidate (+1, +1) (or (-1, -1)) is tried next. ox or oy below 1: 20017,
// 20018.
void ma_bestcentre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, int xmaxtemplate, int ymaxtemplate, int nx, int ny, int ox,
                   int oy, const float* templ, int xdistance, int ydistance, int& x, int& y,
                   bool& found, float& best_sum, int& status);
