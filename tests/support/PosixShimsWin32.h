#pragma once

// POSIX calls that the shared test helpers use and mingw lacks; the Windows test build includes
// this header in every test source.

#ifdef __cplusplus
extern "C" {
#endif

// Makes a new folder from a template ending in "XXXXXX"; the template on success, else null.
char* mkdtemp(char* pattern);

// Windows has no root whom permissions do not bind: an ordinary user, except under Wine (see the
// definition).
unsigned geteuid(void);

#ifdef __cplusplus
}
#endif
