#pragma once

// The service under load and abuse, against a service already listening on 127.0.0.1:port with
// the device answered at once: requests a second and latency over one kept-alive connection and
// over a new connection each, the health answer with 200 idle connections held open, and the
// process's memory through floods of headers and of a chunked body. Prints its figures; false
// when a request that must succeed failed.
bool ServiceLoad(int port, int requests);
