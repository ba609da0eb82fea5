#pragma once
// The recording of a card, downloaded by the same rules as a recording that is played: over
// https only (services/recording_url.h), of an audio type, at most MAX_RECORDING_BYTES, with
// the recording's time-out. The body is kept in memory: it goes to Anki as base64 or into a
// file beside the import file.

#include "services/http_client.h"

#include <QUrl>

namespace velmora::anki {

// Starts the download of the recording found at `audio_url` on the lemma service whose root
// is `service_root`; a refused address gives a job that fails with the reason.
services::HttpJobPtr fetch_recording(services::HttpClient &http, const QUrl &audio_url, const QUrl &service_root,
                                     int timeout_ms);

}  // namespace velmora::anki
