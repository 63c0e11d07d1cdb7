// The libraries only some commands use, opened on the first call into them (on_demand_library.h):
// the sound server's client library (recordings, mics, mic, check), the audio file reader
// (file analyses), the resampler (audio that is not 16 kHz), the spectrum transform and the
// temporary file names (diarization), and the hasher (model downloads). An entry point the
// program starts to use without a definition here brings its library back as a load-time
// dependency (a slower start, still correct); the recorder's start-up test notices.
#include <kiss_fft.h>
#include <openssl/evp.h>
#include <pulse/pulseaudio.h>
#include <pulse/thread-mainloop.h>
#include <sndfile.h>
#include <soxr.h>
#include <uuid/uuid.h>

#include "meet/on_demand_library.h"

namespace {

orvik::meet::OnDemandLibrary pulseLibrary("libpulse.so.0");
orvik::meet::OnDemandLibrary sndfileLibrary("libsndfile.so.1");
orvik::meet::OnDemandLibrary soxrLibrary("libsoxr.so.0");
orvik::meet::OnDemandLibrary kissfftLibrary("libkissfft-float.so.131");
orvik::meet::OnDemandLibrary uuidLibrary("libuuid.so.1");
orvik::meet::OnDemandLibrary cryptoLibrary("libcrypto.so.3");

}  // namespace

ORVIK_ON_DEMAND(pulseLibrary, pa_channel_map_init_mono, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_connect, 4)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_disconnect, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_errno, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_get_server_info, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_get_sink_info_list, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_get_source_info_list, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_get_source_output_info_list, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_get_state, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_new_with_proplist, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_set_state_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_set_subscribe_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_subscribe, 4)
ORVIK_ON_DEMAND(pulseLibrary, pa_context_unref, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_cvolume_set, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_frame_size, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_gettimeofday, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_operation_cancel, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_operation_get_state, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_operation_unref, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_proplist_free, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_proplist_gets, 2)
ORVIK_ON_DEMAND(pulseLibrary, pa_proplist_new, 0)
ORVIK_ON_DEMAND(pulseLibrary, pa_proplist_sets, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_connect_playback, 6)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_connect_record, 4)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_disconnect, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_drain, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_drop, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_get_buffer_attr, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_get_context, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_get_state, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_get_timing_info, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_new, 4)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_peek, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_readable_size, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_set_latency_update_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_set_read_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_set_state_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_set_write_callback, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_unref, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_update_timing_info, 3)
ORVIK_ON_DEMAND(pulseLibrary, pa_stream_write, 6)
ORVIK_ON_DEMAND(pulseLibrary, pa_strerror, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_sw_volume_from_linear, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_free, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_get_api, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_in_thread, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_lock, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_new, 0)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_signal, 2)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_start, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_stop, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_unlock, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_threaded_mainloop_wait, 1)
ORVIK_ON_DEMAND(pulseLibrary, pa_timeval_add, 2)
ORVIK_ON_DEMAND(pulseLibrary, pa_usec_to_bytes, 2)

ORVIK_ON_DEMAND(sndfileLibrary, sf_close, 1)
ORVIK_ON_DEMAND(sndfileLibrary, sf_error, 1)
ORVIK_ON_DEMAND(sndfileLibrary, sf_open, 3)
ORVIK_ON_DEMAND(sndfileLibrary, sf_readf_float, 3)
ORVIK_ON_DEMAND(sndfileLibrary, sf_strerror, 1)

ORVIK_ON_DEMAND(soxrLibrary, soxr_create, 7)
ORVIK_ON_DEMAND(soxrLibrary, soxr_delete, 1)
ORVIK_ON_DEMAND(soxrLibrary, soxr_io_spec, 2)
ORVIK_ON_DEMAND(soxrLibrary, soxr_process, 7)
ORVIK_ON_DEMAND(soxrLibrary, soxr_quality_spec, 2)

ORVIK_ON_DEMAND(kissfftLibrary, kiss_fft, 3)
ORVIK_ON_DEMAND(kissfftLibrary, kiss_fft_alloc, 4)

ORVIK_ON_DEMAND(uuidLibrary, uuid_generate_random, 1)
ORVIK_ON_DEMAND(uuidLibrary, uuid_unparse_upper, 2)

ORVIK_ON_DEMAND(cryptoLibrary, EVP_DigestFinal_ex, 3)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_DigestInit_ex, 3)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_DigestUpdate, 3)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_MD_CTX_free, 1)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_MD_CTX_new, 0)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_sha1, 0)
ORVIK_ON_DEMAND(cryptoLibrary, EVP_sha256, 0)
