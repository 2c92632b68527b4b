/*
 * Routes libical calls made in ts::calendar through one shared library handle. The types, enums
 * and constants come from the included libical header at build time, while the functions are
 * declared again inside the namespace from a table of names, each tied to icalLibrary(). Code
 * about to touch a calendar file can ask icalUnavailable() first: an empty string means the handle
 * opened and the calls can go ahead, other text is the reason to report. A libical function needs
 * an entry in the table before code here can reach it through the handle.
 */
#pragma once
// libical, opened the first time a calendar file is read or written rather than by every
// start of the program. A namespace whose code calls it declares the functions it may
// call with TS_ICAL_FUNCTIONS(TS_LAZY_ICAL), which hides libical's own declarations there.
#include "System/Foundation/LazyLibrary.h"

#include <libical/ical.h>

namespace ts::calendar {

// Each caller gets a reference to the same handle, a function-local static made on the first call.
// When several threads make that first call together, one constructs it and the others wait, which
// matters because calendar readers may run on a worker.
ts::LazyLibrary& icalLibrary();
// Why calendar files cannot be read or written now (libical cannot be opened); empty when
// they can. Said once in the log.
QString icalUnavailable();

}  // namespace ts::calendar

// Passes on the name of the accessor, not a call to it, so that TS_LAZY_ICAL(icalcomponent_new)
// becomes TS_LAZY_FUNCTION(::ts::calendar::icalLibrary, icalcomponent_new). The full qualification
// keeps this valid when the table is expanded in another namespace. In the table below each line
// but the last ends in a backslash; a name added at the end needs one put on the line before it,
// and a // comment between entries would swallow the entries after it.
#define TS_LAZY_ICAL(name) TS_LAZY_FUNCTION(::ts::calendar::icalLibrary, name)

// The functions of libical the program calls.
#define TS_ICAL_FUNCTIONS(X)                       \
    X(icalcomponent_add_component)                 \
    X(icalcomponent_add_property)                  \
    X(icalcomponent_as_ical_string_r)              \
    X(icalcomponent_free)                          \
    X(icalcomponent_get_first_component)           \
    X(icalcomponent_get_first_property)            \
    X(icalcomponent_get_next_component)            \
    X(icalcomponent_get_next_property)             \
    X(icalcomponent_get_parent)                    \
    X(icalcomponent_get_summary)                   \
    X(icalcomponent_get_timezone)                  \
    X(icalcomponent_get_uid)                       \
    X(icalcomponent_isa)                           \
    X(icalcomponent_new)                           \
    X(icalcomponent_new_clone)                     \
    X(icalcomponent_remove_component)              \
    X(icalcomponent_remove_property)               \
    X(icaldurationtype_as_int)                     \
    X(icaldurationtype_is_bad_duration)            \
    X(icaldurationtype_null_duration)              \
    X(icalparameter_get_tzid)                      \
    X(icalparameter_new_tzid)                      \
    X(icalparameter_new_value)                     \
    X(icalparser_parse_string)                     \
    X(icalproperty_add_parameter)                  \
    X(icalproperty_as_ical_string_r)               \
    X(icalproperty_free)                           \
    X(icalproperty_get_description)                \
    X(icalproperty_get_dtend)                      \
    X(icalproperty_get_dtstart)                    \
    X(icalproperty_get_due)                        \
    X(icalproperty_get_duration)                   \
    X(icalproperty_get_exdate)                     \
    X(icalproperty_get_first_parameter)            \
    X(icalproperty_get_location)                   \
    X(icalproperty_get_rdate)                      \
    X(icalproperty_get_recurrenceid)               \
    X(icalproperty_get_rrule)                      \
    X(icalproperty_get_status)                     \
    X(icalproperty_get_transp)                     \
    X(icalproperty_get_trigger)                    \
    X(icalproperty_get_url)                        \
    X(icalproperty_get_value)                      \
    X(icalproperty_new)                            \
    X(icalproperty_new_action)                     \
    X(icalproperty_new_completed)                  \
    X(icalproperty_new_description)                \
    X(icalproperty_new_dtend)                      \
    X(icalproperty_new_dtstamp)                    \
    X(icalproperty_new_dtstart)                    \
    X(icalproperty_new_due)                        \
    X(icalproperty_new_lastmodified)               \
    X(icalproperty_new_location)                   \
    X(icalproperty_new_prodid)                     \
    X(icalproperty_new_status)                     \
    X(icalproperty_new_summary)                    \
    X(icalproperty_new_transp)                     \
    X(icalproperty_new_trigger)                    \
    X(icalproperty_new_tzid)                       \
    X(icalproperty_new_uid)                        \
    X(icalproperty_new_url)                        \
    X(icalproperty_new_version)                    \
    X(icalproperty_set_value)                      \
    X(icalrecur_iterator_free)                     \
    X(icalrecur_iterator_new)                      \
    X(icalrecur_iterator_next)                     \
    X(icalrecur_iterator_set_start)                \
    X(icaltime_from_string)                        \
    X(icaltime_from_timet_with_zone)               \
    X(icaltime_is_null_time)                       \
    X(icaltime_is_utc)                             \
    X(icaltime_is_valid_time)                      \
    X(icaltime_null_date)                          \
    X(icaltime_null_time)                          \
    X(icaltimezone_get_builtin_timezone)           \
    X(icaltimezone_get_builtin_timezone_from_tzid) \
    X(icaltimezone_get_component)                  \
    X(icaltimezone_get_utc_offset_of_utc_time)     \
    X(icaltimezone_get_utc_timezone)               \
    X(icaltimezone_truncate_vtimezone)             \
    X(icalvalue_get_text)                          \
    X(icalvalue_new_text)

namespace ts::calendar {

// Expands to one declaration for each name, with nothing between them, so TS_LAZY_FUNCTION has to
// supply its own ending. From here on, an unqualified call inside ts::calendar finds these names
// ahead of the global ones. A call written with a leading ::, or to a function left out of the
// table, still compiles against libical's own header, but then refers to the library directly and
// bypasses the handle.
TS_ICAL_FUNCTIONS(TS_LAZY_ICAL)

}  // namespace ts::calendar
