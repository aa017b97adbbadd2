/* The floor of a pull, for bench/pull: the least a program on libcurl does to
 * fetch N export answers and write their files. Per file: a GET of
 * <base-url>/codec/export/<project>/<lNNN>/json with the API key header, the
 * "base64" value found in the answer, decoded, written to a temporary file
 * beside the target, fsync'd and renamed. No JSON parser, no checks of the
 * name: only what any pull must do.
 *
 *   vexlat_pull_floor <base-url> <folder> <project-id> <count> <streams>
 *
 * streams 1: one easy handle, one connection, one request after another.
 * streams N > 1: libcurl's multi interface with up to N requests in flight as
 * HTTP/2 streams of one connection (each file written as soon as it is in).
 * Prints "pull_ms=<ms>" on standard output. */
#define _GNU_SOURCE  /* memmem */
#include <curl/curl.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct body {
  char* data;
  size_t size, capacity;
  int index;
};

static size_t on_body(char* data, size_t size, size_t count, void* userp) {
  struct body* b = userp;
  size_t n = size * count;
  if (b->size + n > b->capacity) {
    size_t grown = b->capacity ? b->capacity * 2 : 65536;
    while (grown < b->size + n) grown *= 2;
    char* bigger = realloc(b->data, grown);
    if (!bigger) return 0;
    b->data = bigger;
    b->capacity = grown;
  }
  memcpy(b->data + b->size, data, n);
  b->size += n;
  return n;
}

static signed char values[256];

static void init_values(void) {
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  memset(values, -1, sizeof values);
  for (int i = 0; i < 64; ++i) values[(unsigned char)alphabet[i]] = (signed char)i;
}

/* Decodes padded base64 from `in` (up to the closing quote) into `out`; the length, or -1. */
static long decode(const char* in, size_t length, char* out) {
  char* dst = out;
  size_t i = 0;
  while (i + 4 <= length) {
    int a = values[(unsigned char)in[i]], b = values[(unsigned char)in[i + 1]];
    int c = in[i + 2] == '=' ? 0 : values[(unsigned char)in[i + 2]];
    int d = in[i + 3] == '=' ? 0 : values[(unsigned char)in[i + 3]];
    if ((a | b | c | d) < 0) return -1;
    unsigned bits = (unsigned)a << 18 | (unsigned)b << 12 | (unsigned)c << 6 | (unsigned)d;
    *dst++ = (char)(bits >> 16);
    if (in[i + 2] != '=') *dst++ = (char)(bits >> 8);
    if (in[i + 3] != '=') *dst++ = (char)bits;
    i += 4;
  }
  return i == length ? dst - out : -1;
}

static int write_file(const char* folder, int index, const struct body* b) {
  static const char key[] = "\"base64\": \"";
  char* start = b->data ? memmem(b->data, b->size, key, sizeof key - 1) : NULL;
  if (!start) {
    fprintf(stderr, "l-%03d: no base64 in %zu bytes\n", index, b->size);
    return -1;
  }
  start += sizeof key - 1;
  char* end = memchr(start, '"', (size_t)(b->data + b->size - start));
  if (!end) return -1;
  char* bytes = malloc((size_t)(end - start) / 4 * 3 + 3);
  long length = bytes ? decode(start, (size_t)(end - start), bytes) : -1;
  char temp[4096], target[4096];
  snprintf(temp, sizeof temp, "%s/.tmp-l-%03d", folder, index);
  snprintf(target, sizeof target, "%s/l-%03d.json", folder, index);
  int fd = length < 0 ? -1 : open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  int ok = fd >= 0 && write(fd, bytes, (size_t)length) == length && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = 0;
  free(bytes);
  if (ok && rename(temp, target) == 0) return 0;
  fprintf(stderr, "l-%03d: not written (%ld bytes decoded)\n", index, length);
  return -1;
}

static CURL* new_request(const char* base, const char* project, int index, struct curl_slist* headers,
                         struct body* b) {
  char url[4096];
  snprintf(url, sizeof url, "%s/codec/export/%s/l-%03d/json", base, project, index);
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, b);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, b);
  curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  /* The bench's own CA, as the client takes it. */
  if (getenv("SSL_CERT_FILE")) curl_easy_setopt(easy, CURLOPT_CAINFO, getenv("SSL_CERT_FILE"));
  b->index = index;
  return easy;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s <base-url> <folder> <project-id> <count> <streams>\n", argv[0]);
    return 2;
  }
  const char *base = argv[1], *folder = argv[2], *project = argv[3];
  int count = atoi(argv[4]), streams = atoi(argv[5]);
  init_values();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  struct curl_slist* headers = curl_slist_append(NULL, "X-API-Key: bench-key");
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  int failed = 0;
  if (streams <= 1) {
    struct body b = {0};
    CURL* easy = NULL;
    for (int i = 0; i < count && !failed; ++i) {
      b.size = 0;
      if (!easy) {
        easy = new_request(base, project, i, headers, &b);
      } else {
        char url[4096];
        snprintf(url, sizeof url, "%s/codec/export/%s/l-%03d/json", base, project, i);
        curl_easy_setopt(easy, CURLOPT_URL, url);
        b.index = i;
      }
      long status = 0;
      CURLcode rc = curl_easy_perform(easy);
      if (rc != CURLE_OK) fprintf(stderr, "l-%03d: %s\n", i, curl_easy_strerror(rc));
      failed = rc != CURLE_OK ||
               curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
               write_file(folder, i, &b) != 0;
    }
    curl_easy_cleanup(easy);
    free(b.data);
  } else {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    int next = 0, running = 0, done = 0;
    while (done < count && !failed) {
      while (next < count && next - done < streams) {
        struct body* b = calloc(1, sizeof *b);
        curl_multi_add_handle(multi, new_request(base, project, next, headers, b));
        ++next;
      }
      curl_multi_perform(multi, &running);
      CURLMsg* message;
      int queued;
      while ((message = curl_multi_info_read(multi, &queued))) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        struct body* b;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, (char**)&b);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (message->data.result != CURLE_OK) fprintf(stderr, "l-%03d: %s\n", b->index, curl_easy_strerror(message->data.result));
        if (status != 200) fprintf(stderr, "l-%03d: status %ld\n", b->index, status);
        if (message->data.result != CURLE_OK || status != 200 || write_file(folder, b->index, b) != 0) failed = 1;
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        free(b->data);
        free(b);
        ++done;
      }
      if (done < count && !failed) curl_multi_poll(multi, NULL, 0, 1000, NULL);
    }
    curl_multi_cleanup(multi);
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  curl_slist_free_all(headers);
  if (failed) {
    fprintf(stderr, "the floor's pull failed\n");
    return 1;
  }
  printf("pull_ms=%.2f\n", (double)(t1.tv_sec - t0.tv_sec) * 1e3 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6);
  return 0;
}
