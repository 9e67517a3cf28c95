/* A GPS receiver on a TCP port, for gpsd's tcp:// source in the end-to-end
 * tests:
 *   veloria-e2e-nmea-feed PORT SPOOL [SECONDS]
 * listens on 127.0.0.1:PORT and serves each connection the sentences last
 * dropped into the file SPOOL (the test renames a finished file there; the
 * feed reads and removes it), sent again every second as a receiver does.
 * It ends on SIGTERM, when its parent ends, or after SECONDS (two minutes by
 * default; a soak gives more), so that a test that dies leaves nothing
 * behind. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

/* The spool's content, taken whole; NULL while there is none. */
static char* take_spool(const char* path, size_t* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  char* data = NULL;
  size_t cap = 0, len = 0;
  for (;;) {
    if (len == cap) {
      cap = cap ? cap * 2 : 4096;
      data = realloc(data, cap);
      if (!data) abort();
    }
    size_t n = fread(data + len, 1, cap - len, f);
    if (n == 0) break;
    len += n;
  }
  fclose(f);
  unlink(path);
  *size = len;
  return data;
}

static int send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    data += n;
    size -= (size_t)n;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: %s PORT SPOOL [SECONDS]\n", argv[0]);
    return 2;
  }
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 1;

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons((unsigned short)atoi(argv[1]));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, (struct sockaddr*)&addr, sizeof addr) != 0 || listen(listener, 4) != 0) {
    perror("veloria-e2e-nmea-feed: listen");
    return 1;
  }

  const double end = now_s() + (argc == 4 ? atof(argv[3]) : 120);
  int client = -1;
  char* sentences = NULL;
  size_t size = 0;
  double next_send = 0;
  while (now_s() < end) {
    struct pollfd p[2] = {{listener, POLLIN, 0}, {client, POLLIN, 0}};
    const int polled = client;
    if (poll(p, client >= 0 ? 2 : 1, 100) < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) {
      int fd = accept(listener, NULL, NULL);
      if (fd >= 0) {
        if (client >= 0) close(client);
        client = fd;
        next_send = 0;
      }
    }
    /* Only for the client that was polled: one accepted just now (gpsd
     * after a probe that hung up) has nothing to read, and this blocking
     * recv would then wait for good. */
    if (client >= 0 && client == polled && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char sink[512];
      if (recv(client, sink, sizeof sink, 0) <= 0) {
        close(client);
        client = -1;
      }
    }
    size_t fresh_size = 0;
    char* fresh = take_spool(argv[2], &fresh_size);
    if (fresh) {
      free(sentences);
      sentences = fresh;
      size = fresh_size;
      next_send = 0;
    }
    if (client >= 0 && sentences && now_s() >= next_send) {
      if (send_all(client, sentences, size) != 0) {
        close(client);
        client = -1;
      }
      next_send = now_s() + 1;
    }
  }
  free(sentences);
  return 0;
}
