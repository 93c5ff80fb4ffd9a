/*
 * Copies a data set's description into views for readers and writers, and a reader's results back.
 * The views hold the set's own array pointers, so pixels stored through one are in the set at
 * once, and the arrays must outlive the view.
 */
#include "formats/codecs/image_view.h"

FioImageView fio_image_view(const VsoDataSet& set) {
  FioImageView view;
  view.xmaxdat = set.xmaxdat;
  view.ymaxdat = set.ymaxdat;
  view.x_axis = set.x_axis;
  view.y_axis = set.y_axis;
  view.data = set.data;
  view.variances = set.variances_exist ? set.variances : nullptr;
  view.xnumdat = set.xnumdat;
  view.ynumdat = set.ynumdat;
  view.title = set.title;
  view.xlabel = set.xlabel;
  view.ylabel = set.ylabel;
  view.zlabel = set.zlabel;
  return view;
}

// Only sizes and texts go back; the dimensions and array pointers belong to the set and stay as
// they are.
void fio_take_view(const FioImageView& view, VsoDataSet& set) {
  set.xnumdat = view.xnumdat;
  set.ynumdat = view.ynumdat;
  set.title = view.title;
  set.xlabel = view.xlabel;
  set.ylabel = view.ylabel;
  set.zlabel = view.zlabel;
}

FioWriteView fio_write_view(const VsoDataSet& set) {
  FioWriteView view;
  view.xmaxdat = set.xmaxdat;
  view.ymaxdat = set.ymaxdat;
  view.xstrelm = set.xstrelm;
  view.ystrelm = set.ystrelm;
  view.xendelm = set.xendelm;
  view.yendelm = set.yendelm;
  view.x_axis = set.x_axis;
  view.y_axis = set.y_axis;
  view.data = set.data;
  view.variances = set.variances_exist ? set.variances : nullptr;
  view.title = set.title;
  view.xlabel = set.xlabel;
  view.ylabel = set.ylabel;
  view.zlabel = set.zlabel;
  view.x_pixel_size = set.x_pixel_size;
  view.y_pixel_size = set.y_pixel_size;
  return view;
}
