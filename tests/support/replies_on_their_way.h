#pragma once
// How many of a client's requests still wait for their answer. A request let finish unseen
// (a cancelled or replaced lookup's) keeps its reply until the answer is in: once none is on
// its way, the moment when such an answer could have been shown has passed, and a test may
// check that nothing was shown. A test first sees the count above 0 while its request is out,
// so that a client that kept its requests elsewhere could not make the wait end at once.

#include "services/http_client.h"

#include <QNetworkReply>

namespace velmora::testing {

inline qsizetype replies_on_their_way(const services::HttpClient &client)
{
    qsizetype waiting = 0;
    for (const QNetworkReply *reply : client.findChildren<QNetworkReply *>())
        waiting += reply->isFinished() ? 0 : 1;
    return waiting;
}

}  // namespace velmora::testing
