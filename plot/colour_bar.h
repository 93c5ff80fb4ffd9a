// The colour bar drawn under an image.
#pragma once

// The drawn colour bar: whether one was drawn and its page rectangle; when
// drawn, x1 <= x2 (140013) and y1 <= y2 (140014).
void gs_set_dlutpc(bool drawn, float x1, float y1, float x2, float y2, int& status);
