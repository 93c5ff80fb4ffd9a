/*
 * Runs a dense Levenberg-Marquardt fit on behalf of two public entries that differ in one flag.
 * Arguments are checked first, then packed into one problem record, from which the varied
 * parameters and the usable residuals are counted; those two counts size a single work block. The
 * minimiser runs on that block, which is released before any closing message is written. Early
 * exits report through fit_result, through status or through both, so a caller has to look at the
 * two of them. The message table also serves the tiled fit, which calls the same writer.
 */
#include "maths/least_squares.h"

#include <memory>
#include <new>

#include "maths/levenberg_marquardt.h"
#include "maths/region_check.h"
#include "services/terminal_output.h"

namespace {

// Both entries report their faults under this one name, so a message does not tell which of them
// was called.
constexpr const char* position = "Subroutine MA_MODELFIT V0.8";

// No block beyond the 47-bit user address space of the platform can ever be
// obtained: such a request is refused without trying.
constexpr std::int64_t largest_work_bytes = std::int64_t{1} << 47;

struct ResultMessage {
  int result;
  const char* text;
};

// Each result appears once, so a fit writes at most one line. Converged results, and those that
// end before the minimiser starts, have no entry and stay silent here.
constexpr ResultMessage result_messages[] = {
    {ma_fit_terminated, "ERROR: The model function has set termination"},
    {ma_fit_too_many_calls, "WARNING: Too many calls to the calculating function"},
    {ma_fit_tolerance_too_small,
     "WARNING: 'tolerance' is too small. No further minimisation is possible"},
    {ma_fit_no_improvement, "WARNING: No further improvement in solution is possible"},
    {ma_fit_orthogonal_precision,
     "WARNING: 'RESIDUALS' is orthogonal to the Jacobian (to machine precision)"},
};

// The work memory of one fit, released when it goes out of scope.
class FitMemory {
 public:
  // Sizes are counted in 64 bits; false when they cannot be had.
  bool obtain(int npar, int nvar, std::int64_t ndata) {
    // The total is nvar * ndata + 2 ndata + 5 nvar + 2 npar floats. With npar = 5, nvar = 3 and
    // ndata = 100 that is 300 + 200 + 15 + 10 = 525.
    std::int64_t jacobian = 0, floats = 0;
    // The product is tested before the sum uses it. The limit is compared in elements, not bytes,
    // so that the total need not be multiplied by 4, which could itself overflow; the pivots'
    // bytes are taken off first.
    if (__builtin_mul_overflow(static_cast<std::int64_t>(nvar), ndata, &jacobian) ||
        __builtin_add_overflow(jacobian, 2 * ndata + 5 * std::int64_t{nvar} + 2 * npar, &floats) ||
        floats > (largest_work_bytes - std::int64_t{nvar} * 4) / 4)
      return false;
    // Both arrays start uninitialised, so whatever uses them must write before it reads. If the
    // second allocation fails, the first stays held until this object is destroyed.
    try {
      floats_ = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(floats));
      pivots_ = std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(nvar));
    } catch (const std::bad_alloc&) {
      return false;
    }
    float* p = floats_.get();
    // Hands out consecutive slices with no bounds check. The counts taken below must add up to the
    // total computed above, so a new work vector needs a change in both places.
    auto take = [&p](std::int64_t count) {
      float* block = p;
      p += count;
      return block;
    };
    work_.jacobian = take(jacobian);
    work_.residuals = take(ndata);
    work_.trial_residuals = take(ndata);
    work_.start_values = take(npar);
    work_.trial_parameters = take(npar);
    work_.scaling = take(nvar);
    work_.qtf = take(nvar);
    work_.work1 = take(nvar);
    work_.work2 = take(nvar);
    work_.work3 = take(nvar);
    work_.pivots = pivots_.get();
    return true;
  }
  const ma_fit_work& work() const { return work_; }

 private:
  std::unique_ptr<float[]> floats_;
  std::unique_ptr<int[]> pivots_;
  // Bare pointers into the two arrays above, valid only while this object lives.
  ma_fit_work work_{};
};

}  // namespace

namespace {

// Both entries: own_units holds each parameter as its own value over its
// scale (ma_fit_problem::own_units) rather than as its move from the start.
void modelfit(bool own_units, int info_level, model_function function, bool mask_flag,
              bool weight_flag, bool data_flag, int xmaxdat, int ymaxdat, const float* data,
              const bool* mask, const float* weights, int xstrelm, int ystrelm, int xendelm,
              int yendelm, int scaling_mode, int max_fun_calls, float tolerance,
              float step_bound_factor, float difference_step, void* argument1, void* argument2,
              void* argument3, void* argument4, int npar, const int* constraints,
              const float* parameter_scales, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
              float* parameters, float* model, int& fit_result, int& num_evaluations,
              float& sum_squares, int& status) {
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status)) return;
  if (max_fun_calls < 1) {
    ma_write_stdout("max_fun_calls = " + ma_format_int(max_fun_calls, 10));
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  // The model array needs the region's far edge when it is numbered like the data, otherwise only
  // the region's extent. For columns 11 to 20 that is 20 or 10.
  const int xneed = model_in_data_pixels ? xendelm : xendelm - xstrelm + 1;
  const int yneed = model_in_data_pixels ? yendelm : yendelm - ystrelm + 1;
  if (xmaxmod < xneed) {
    ma_write_stdout("xmaxmod = " + ma_format_int(xmaxmod, 10));
    ma_fail(ma_bad_xregion, position, status);
    return;
  }
  if (ymaxmod < yneed) {
    ma_fail(ma_bad_yregion, position, status);
    return;
  }

  // The record takes the caller's arrays by pointer, so they have to stay in place until the
  // minimiser returns.
  ma_fit_problem fit;
  fit.info_level = info_level;
  fit.function = function;
  fit.mask_flag = mask_flag;
  fit.weight_flag = weight_flag;
  fit.data_flag = data_flag;
  fit.xmaxdat = xmaxdat;
  fit.ymaxdat = ymaxdat;
  fit.data = data;
  fit.mask = mask;
  fit.weights = weights;
  fit.xstrelm = xstrelm;
  fit.ystrelm = ystrelm;
  fit.xendelm = xendelm;
  fit.yendelm = yendelm;
  fit.scaling_mode = scaling_mode;
  fit.max_fun_calls = max_fun_calls;
  fit.tolerance = tolerance;
  fit.step_bound_factor = step_bound_factor;
  fit.difference_step = difference_step;
  fit.arguments = {argument1, argument2, argument3, argument4};
  fit.npar = npar;
  fit.constraints = constraints;
  fit.parameter_scales = parameter_scales;
  fit.xmaxmod = xmaxmod;
  fit.ymaxmod = ymaxmod;
  fit.model_in_data_pixels = model_in_data_pixels;
  // One flag sets both fields, so within this routine own units always come with the limit on how
  // wide a difference may grow.
  fit.own_units = own_units;
  fit.wide_within_scale = own_units;
  // Counts the parameters left free; it relies on npar and constraints having been stored above.
  for (int i = 0; i < npar; ++i) fit.nvar += fit.varied(i);

  // Leaves the parameters, the model, num_evaluations, sum_squares and status untouched, so the
  // caller must not read the evaluation outputs after this result.
  if (fit.nvar == 0) {
    fit_result = ma_fit_nothing_varied;
    return;
  }
  // Has to follow the filling of the record, since the count is made from it.
  fit.ndata = ma_count_residuals(fit);
  // Equal numbers are allowed. As nvar is at least 1 here, a region with no usable element (ndata
  // = 0) ends here too, before any memory is requested.
  if (fit.nvar > fit.ndata) {
    fit_result = ma_fit_too_few_data;
    return;
  }

  {
    FitMemory memory;
    if (!memory.obtain(npar, fit.nvar, fit.ndata)) {
      // The only early exit that sets both status and fit_result; no message follows from the
      // table.
      st_set(io_no_memory, position, status);
      fit_result = ma_fit_no_memory;
      return;
    }
    ma_modelmin(fit, memory.work(), parameters, model, fit_result, num_evaluations, sum_squares,
                status);
  }

  // Reached whatever status the minimiser left, so a fit ended by the model function is still
  // announced.
  ma_write_fit_message(fit_result, status);
}

}  // namespace

void ma_modelfit(int info_level, model_function function, bool mask_flag, bool weight_flag,
                 bool data_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                 const float* weights, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 int scaling_mode, int max_fun_calls, float tolerance, float step_bound_factor,
                 float difference_step, void* argument1, void* argument2, void* argument3,
                 void* argument4, int npar, const int* constraints, const float* parameter_scales,
                 int xmaxmod, int ymaxmod, bool model_in_data_pixels, float* parameters,
                 float* model, int& fit_result, int& num_evaluations, float& sum_squares,
                 int& status) {
  // Both entries forward the same arguments in the same order; an argument added to one must be
  // added to the other and to modelfit.
  modelfit(false, info_level, function, mask_flag, weight_flag, data_flag, xmaxdat, ymaxdat, data,
           mask, weights, xstrelm, ystrelm, xendelm, yendelm, scaling_mode, max_fun_calls,
           tolerance, step_bound_factor, difference_step, argument1, argument2, argument3,
           argument4, npar, constraints, parameter_scales, xmaxmod, ymaxmod,
           model_in_data_pixels, parameters, model, fit_result, num_evaluations, sum_squares,
           status);
}

void ma_modelfit_own_units(int info_level, model_function function, bool mask_flag,
                           bool weight_flag, bool data_flag, int xmaxdat, int ymaxdat,
                           const float* data, const bool* mask, const float* weights,
                           int xstrelm, int ystrelm, int xendelm, int yendelm, int scaling_mode,
                           int max_fun_calls, float tolerance, float step_bound_factor,
                           float difference_step, void* argument1, void* argument2,
                           void* argument3, void* argument4, int npar, const int* constraints,
                           const float* parameter_scales, int xmaxmod, int ymaxmod,
                           bool model_in_data_pixels, float* parameters, float* model,
                           int& fit_result, int& num_evaluations, float& sum_squares,
                           int& status) {
  modelfit(true, info_level, function, mask_flag, weight_flag, data_flag, xmaxdat, ymaxdat, data,
           mask, weights, xstrelm, ystrelm, xendelm, yendelm, scaling_mode, max_fun_calls,
           tolerance, step_bound_factor, difference_step, argument1, argument2, argument3,
           argument4, npar, constraints, parameter_scales, xmaxmod, ymaxmod,
           model_in_data_pixels, parameters, model, fit_result, num_evaluations, sum_squares,
           status);
}

void ma_write_fit_message(int fit_result, int& status) {
  for (const ResultMessage& m : result_messages)
    if (m.result == fit_result) io_write(m.text, status);
}
