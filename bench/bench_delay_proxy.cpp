// A TCP relay that holds every piece of data for a fixed time in each direction, to measure the
// database work as it behaves over a head office's network (round trips of about half a millisecond)
// on one machine whose kernel offers no traffic shaping:
//
//   bench_delay_proxy TARGET_HOST TARGET_PORT DELAY_US
//
// Listens on a free port of 127.0.0.1, prints it on the first line, and relays every connection to the
// target. Each direction has a reader that stamps what it reads with "now + DELAY_US" and a writer that
// sends it once that moment has come, so data in flight keeps flowing as on a long wire. Runs until
// killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Piece {
    Clock::time_point due;
    std::vector<char> data;
};

// One direction of one connection.
class Direction {
public:
    Direction(int from, int to, std::chrono::microseconds delay) : from_(from), to_(to), delay_(delay) {}

    void run() {
        std::thread writer([this] { write(); });
        read();
        writer.join();
    }

private:
    void read() {
        std::vector<char> buf(256 * 1024);
        for (;;) {
            const ssize_t n = ::recv(from_, buf.data(), buf.size(), 0);
            std::lock_guard<std::mutex> lock(m_);
            if (n <= 0) {
                closed_ = true;
                cv_.notify_one();
                return;
            }
            queue_.push_back({Clock::now() + delay_, std::vector<char>(buf.begin(), buf.begin() + n)});
            cv_.notify_one();
        }
    }

    void write() {
        for (;;) {
            Piece p;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) break;
                p = std::move(queue_.front());
                queue_.pop_front();
            }
            std::this_thread::sleep_until(p.due);
            std::size_t sent = 0;
            while (sent < p.data.size()) {
                const ssize_t n = ::send(to_, p.data.data() + sent, p.data.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    ::shutdown(from_, SHUT_RDWR);
                    return;
                }
                sent += static_cast<std::size_t>(n);
            }
        }
        ::shutdown(to_, SHUT_WR);
    }

    int from_, to_;
    std::chrono::microseconds delay_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Piece> queue_;
    bool closed_ = false;
};

void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void relay(int client, sockaddr_in target, std::chrono::microseconds delay) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(client);
        ::close(server);
        return;
    }
    noDelay(client);
    noDelay(server);
    Direction up(client, server, delay), down(server, client, delay);
    std::thread t([&] { up.run(); });
    down.run();
    t.join();
    ::close(client);
    ::close(server);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: bench_delay_proxy HOST_DESTINO PORTA_DESTINO ATRASO_US\n");
        return 2;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<unsigned short>(std::atoi(argv[2])));
    if (::inet_pton(AF_INET, argv[1], &target.sin_addr) != 1) {
        std::fprintf(stderr, "endereço inválido: %s\n", argv[1]);
        return 2;
    }
    const std::chrono::microseconds delay(std::atol(argv[3]));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
        ::listen(listener, 64) != 0) {
        std::perror("bind/listen");
        return 1;
    }
    socklen_t len = sizeof here;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&here), &len);
    std::printf("%d\n", ntohs(here.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        std::thread(relay, client, target, delay).detach();
    }
}
