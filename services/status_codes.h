// The named status values: module base + code (services/status.h). A name
// reads <module>_bad_<axis><kind> for an argument fault, the axis x, y, z
// for the first, second, third dimension or value and w for any further
// one; <module>_<what> for a general code. Each comment gives the value and
// the class that the status report names.
#pragma once

#include "services/status.h"

// IO: input/output and status (module 1).
inline constexpr int io_bad_xdim = st_mod_io + st_argcode(st_kind_dimension, 1);  // 10001 First array dimension illegally defined
inline constexpr int io_bad_ydim = st_mod_io + st_argcode(st_kind_dimension, 2);  // 10002 Second array dimension illegally defined
inline constexpr int io_bad_xregion = st_mod_io + st_argcode(st_kind_region, 1);  // 10005 First dimension data region illegally defined
inline constexpr int io_bad_xlimit = st_mod_io + st_argcode(st_kind_internal, 1);  // 10009 First dimension internal array limit exceeded
inline constexpr int io_bad_xrelation = st_mod_io + st_argcode(st_kind_relation, 1);  // 10013 First dimension: illegal relationship between two variables
inline constexpr int io_bad_xinteger = st_mod_io + st_argcode(st_kind_integer, 1);  // 10017 First dimension: integer value out of acceptable range
inline constexpr int io_bad_xtext = st_mod_io + st_argcode(st_kind_text, 1);  // 10033 First dimension: badly defined character variable
inline constexpr int io_open_failed = st_mod_io + st_code_open;  // 11000 Failed to open file
inline constexpr int io_eof = st_mod_io + st_code_eof;  // 11001 Bad input: End of file found
inline constexpr int io_no_memory = st_mod_io + st_code_malloc;  // 11002 Memory allocation failed
inline constexpr int io_bad_data = st_mod_io + st_code_baddata;  // 11005 Bad data in file input
inline constexpr int io_bad_state = st_mod_io + st_code_badstate;  // 11007 Bad internal state
inline constexpr int io_unknown_os = st_mod_io + st_code_os;  // 11009 Unknown operating system/compiler characteristics
inline constexpr int io_write_failed = st_mod_io + st_code_write;  // 11010 Write to output file failed
inline constexpr int io_read_failed = st_mod_io + st_code_read;  // 11011 Read from file failed (but not EOF)
inline constexpr int io_macro_syntax = st_mod_io + st_code_macro;  // 11013 Syntax error from an input macro
inline constexpr int io_input_stopped = st_mod_io + st_code_stopped;  // 11018 Input stopped (told where it stopped)
inline constexpr int io_other = st_mod_io + st_code_other;  // 19999 Other, undefined error

// MA: mathematics (module 2).
inline constexpr int ma_bad_xdim = st_mod_ma + st_argcode(st_kind_dimension, 1);  // 20001 First array dimension illegally defined
inline constexpr int ma_bad_ydim = st_mod_ma + st_argcode(st_kind_dimension, 2);  // 20002 Second array dimension illegally defined
inline constexpr int ma_bad_xregion = st_mod_ma + st_argcode(st_kind_region, 1);  // 20005 First dimension data region illegally defined
inline constexpr int ma_bad_yregion = st_mod_ma + st_argcode(st_kind_region, 2);  // 20006 Second dimension data region illegally defined
inline constexpr int ma_bad_xlimit = st_mod_ma + st_argcode(st_kind_internal, 1);  // 20009 First dimension internal array limit exceeded
inline constexpr int ma_bad_ylimit = st_mod_ma + st_argcode(st_kind_internal, 2);  // 20010 Second dimension internal array limit exceeded
inline constexpr int ma_bad_xrelation = st_mod_ma + st_argcode(st_kind_relation, 1);  // 20013 First dimension: illegal relationship between two variables
inline constexpr int ma_bad_yrelation = st_mod_ma + st_argcode(st_kind_relation, 2);  // 20014 Second dimension: illegal relationship between two variables
inline constexpr int ma_bad_xinteger = st_mod_ma + st_argcode(st_kind_integer, 1);  // 20017 First dimension: integer value out of acceptable range
inline constexpr int ma_bad_yinteger = st_mod_ma + st_argcode(st_kind_integer, 2);  // 20018 Second dimension: integer value out of acceptable range
inline constexpr int ma_bad_xreal = st_mod_ma + st_argcode(st_kind_real, 1);  // 20021 First dimension: real value out of acceptable range
inline constexpr int ma_bad_yreal = st_mod_ma + st_argcode(st_kind_real, 2);  // 20022 Second dimension: real value out of acceptable range
inline constexpr int ma_bad_zreal = st_mod_ma + st_argcode(st_kind_real, 3);  // 20023 Third dimension: real value out of acceptable range
inline constexpr int ma_bad_wreal = st_mod_ma + st_argcode(st_kind_real, 4);  // 20024 Fourth or greater dimension: real value out of acceptable range
inline constexpr int ma_bad_xpower2 = st_mod_ma + st_argcode(st_kind_power2, 1);  // 20025 First dimension: number of elements is not a power of two
inline constexpr int ma_bad_ypower2 = st_mod_ma + st_argcode(st_kind_power2, 2);  // 20026 Second dimension: number of elements is not a power of two
inline constexpr int ma_bad_xexternal = st_mod_ma + st_argcode(st_kind_external, 1);  // 20037 First dimension external array limit exceeded
inline constexpr int ma_bad_yexternal = st_mod_ma + st_argcode(st_kind_external, 2);  // 20038 Second dimension external array limit exceeded
inline constexpr int ma_warn_divzero = st_mod_ma + st_code_divzero;  // 21003 Divide by zero (a warning)
inline constexpr int ma_warn_logzero = st_mod_ma + st_code_logzero;  // 21004 Logarithm of zero or a negative number (a warning)
inline constexpr int ma_bad_order = st_mod_ma + st_code_order;  // 21012 Array element values not in required order
inline constexpr int ma_bad_algorithm = st_mod_ma + st_code_algorithm;  // 21014 Bad data has caused problem with algorithm
inline constexpr int ma_other = st_mod_ma + st_code_other;  // 29999 Other, undefined error

// VSO: the application (module 11).
inline constexpr int vso_bad_xdim = st_mod_vso + st_argcode(st_kind_dimension, 1);  // 110001 First array dimension illegally defined
inline constexpr int vso_bad_ydim = st_mod_vso + st_argcode(st_kind_dimension, 2);  // 110002 Second array dimension illegally defined
inline constexpr int vso_bad_xregion = st_mod_vso + st_argcode(st_kind_region, 1);  // 110005 First dimension data region illegally defined
inline constexpr int vso_bad_yregion = st_mod_vso + st_argcode(st_kind_region, 2);  // 110006 Second dimension data region illegally defined
inline constexpr int vso_bad_xlimit = st_mod_vso + st_argcode(st_kind_internal, 1);  // 110009 First dimension internal array limit exceeded
inline constexpr int vso_bad_ylimit = st_mod_vso + st_argcode(st_kind_internal, 2);  // 110010 Second dimension internal array limit exceeded
inline constexpr int vso_bad_xrelation = st_mod_vso + st_argcode(st_kind_relation, 1);  // 110013 First dimension: illegal relationship between two variables
inline constexpr int vso_bad_yrelation = st_mod_vso + st_argcode(st_kind_relation, 2);  // 110014 Second dimension: illegal relationship between two variables
inline constexpr int vso_bad_xinteger = st_mod_vso + st_argcode(st_kind_integer, 1);  // 110017 First dimension: integer value out of acceptable range
inline constexpr int vso_bad_yinteger = st_mod_vso + st_argcode(st_kind_integer, 2);  // 110018 Second dimension: integer value out of acceptable range
inline constexpr int vso_bad_xreal = st_mod_vso + st_argcode(st_kind_real, 1);  // 110021 First dimension: real value out of acceptable range
inline constexpr int vso_bad_yreal = st_mod_vso + st_argcode(st_kind_real, 2);  // 110022 Second dimension: real value out of acceptable range
inline constexpr int vso_bad_yexternal = st_mod_vso + st_argcode(st_kind_external, 2);  // 110038 Second dimension external array limit exceeded
inline constexpr int vso_bad_xvalue = st_mod_vso + st_argcode(st_kind_value, 1);  // 110045 First dimension: value out of acceptable range
inline constexpr int vso_no_memory = st_mod_vso + st_code_malloc;  // 111002 Memory allocation failed
inline constexpr int vso_bad_state = st_mod_vso + st_code_badstate;  // 111007 Bad internal state
inline constexpr int vso_read_error = st_mod_vso + st_code_readerr;  // 111008 Bad input: Error during READ statement
inline constexpr int vso_write_failed = st_mod_vso + st_code_write;  // 111010 Write to output file failed
inline constexpr int vso_other = st_mod_vso + st_code_other;  // 119999 Other, undefined error

// DG: the graphics kernel (module 13).
inline constexpr int dg_bad_xdim = st_mod_dg + st_argcode(st_kind_dimension, 1);  // 130001 First array dimension illegally defined
inline constexpr int dg_bad_ydim = st_mod_dg + st_argcode(st_kind_dimension, 2);  // 130002 Second array dimension illegally defined
inline constexpr int dg_bad_xregion = st_mod_dg + st_argcode(st_kind_region, 1);  // 130005 First dimension data region illegally defined
inline constexpr int dg_bad_yregion = st_mod_dg + st_argcode(st_kind_region, 2);  // 130006 Second dimension data region illegally defined
inline constexpr int dg_bad_xlimit = st_mod_dg + st_argcode(st_kind_internal, 1);  // 130009 First dimension internal array limit exceeded
inline constexpr int dg_bad_xrelation = st_mod_dg + st_argcode(st_kind_relation, 1);  // 130013 First dimension: illegal relationship between two variables
inline constexpr int dg_bad_yrelation = st_mod_dg + st_argcode(st_kind_relation, 2);  // 130014 Second dimension: illegal relationship between two variables
inline constexpr int dg_bad_xinteger = st_mod_dg + st_argcode(st_kind_integer, 1);  // 130017 First dimension: integer value out of acceptable range
inline constexpr int dg_bad_yinteger = st_mod_dg + st_argcode(st_kind_integer, 2);  // 130018 Second dimension: integer value out of acceptable range
inline constexpr int dg_bad_xreal = st_mod_dg + st_argcode(st_kind_real, 1);  // 130021 First dimension: real value out of acceptable range
inline constexpr int dg_bad_xexternal = st_mod_dg + st_argcode(st_kind_external, 1);  // 130037 First dimension external array limit exceeded
inline constexpr int dg_warn_logzero = st_mod_dg + st_code_logzero;  // 131004 Logarithm of zero or a negative number (a warning)
inline constexpr int dg_bad_state = st_mod_dg + st_code_badstate;  // 131007 Bad internal state
inline constexpr int dg_no_window = st_mod_dg + st_code_x11;  // 132001 Failed to open X-11 window
inline constexpr int dg_bad_workstation = st_mod_dg + st_code_wkid;  // 132002 Illegal graphics workstation number
inline constexpr int dg_other = st_mod_dg + st_code_other;  // 139999 Other, undefined error

// GS: the graphics system (module 14).
inline constexpr int gs_bad_xdim = st_mod_gs + st_argcode(st_kind_dimension, 1);  // 140001 First array dimension illegally defined
inline constexpr int gs_bad_xregion = st_mod_gs + st_argcode(st_kind_region, 1);  // 140005 First dimension data region illegally defined
inline constexpr int gs_bad_yregion = st_mod_gs + st_argcode(st_kind_region, 2);  // 140006 Second dimension data region illegally defined
inline constexpr int gs_bad_xlimit = st_mod_gs + st_argcode(st_kind_internal, 1);  // 140009 First dimension internal array limit exceeded
inline constexpr int gs_bad_xrelation = st_mod_gs + st_argcode(st_kind_relation, 1);  // 140013 First dimension: illegal relationship between two variables
inline constexpr int gs_bad_yrelation = st_mod_gs + st_argcode(st_kind_relation, 2);  // 140014 Second dimension: illegal relationship between two variables
inline constexpr int gs_bad_xinteger = st_mod_gs + st_argcode(st_kind_integer, 1);  // 140017 First dimension: integer value out of acceptable range
inline constexpr int gs_bad_yinteger = st_mod_gs + st_argcode(st_kind_integer, 2);  // 140018 Second dimension: integer value out of acceptable range
inline constexpr int gs_bad_xreal = st_mod_gs + st_argcode(st_kind_real, 1);  // 140021 First dimension: real value out of acceptable range
inline constexpr int gs_bad_yreal = st_mod_gs + st_argcode(st_kind_real, 2);  // 140022 Second dimension: real value out of acceptable range
inline constexpr int gs_bad_xtext = st_mod_gs + st_argcode(st_kind_text, 1);  // 140033 First dimension: badly defined character variable
inline constexpr int gs_warn_logzero = st_mod_gs + st_code_logzero;  // 141004 Logarithm of zero or a negative number (a warning)

// FIO: file input/output (module 18).
inline constexpr int fio_bad_xdim = st_mod_fio + st_argcode(st_kind_dimension, 1);  // 180001 First array dimension illegally defined
inline constexpr int fio_bad_ydim = st_mod_fio + st_argcode(st_kind_dimension, 2);  // 180002 Second array dimension illegally defined
inline constexpr int fio_bad_xregion = st_mod_fio + st_argcode(st_kind_region, 1);  // 180005 First dimension data region illegally defined
inline constexpr int fio_bad_yregion = st_mod_fio + st_argcode(st_kind_region, 2);  // 180006 Second dimension data region illegally defined
inline constexpr int fio_bad_xlimit = st_mod_fio + st_argcode(st_kind_internal, 1);  // 180009 First dimension internal array limit exceeded
inline constexpr int fio_bad_xrelation = st_mod_fio + st_argcode(st_kind_relation, 1);  // 180013 First dimension: illegal relationship between two variables
inline constexpr int fio_bad_yrelation = st_mod_fio + st_argcode(st_kind_relation, 2);  // 180014 Second dimension: illegal relationship between two variables
inline constexpr int fio_bad_xinteger = st_mod_fio + st_argcode(st_kind_integer, 1);  // 180017 First dimension: integer value out of acceptable range
inline constexpr int fio_bad_yinteger = st_mod_fio + st_argcode(st_kind_integer, 2);  // 180018 Second dimension: integer value out of acceptable range
inline constexpr int fio_bad_xtext = st_mod_fio + st_argcode(st_kind_text, 1);  // 180033 First dimension: badly defined character variable
inline constexpr int fio_bad_xvalue = st_mod_fio + st_argcode(st_kind_value, 1);  // 180045 First dimension: value out of acceptable range
inline constexpr int fio_bad_data = st_mod_fio + st_code_baddata;  // 181005 Bad data in file input
inline constexpr int fio_write_failed = st_mod_fio + st_code_write;  // 181010 Write to output file failed
inline constexpr int fio_short_string = st_mod_fio + st_code_shortstr;  // 181015 String of insufficient length for assignment
