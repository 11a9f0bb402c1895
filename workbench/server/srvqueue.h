// One request/reply exchange on a program-server connection (or a buffer
// without a connection that collects a file's contents). Build the request
// with the encoders, run it with Go (request and reply), SendOneWay,
// Accept (a call-back connection) or Continue (a further reply without
// sending), then read the reply with the decoders. Go, Continue, Accept and
// every decoder throw CUserException after reporting the failure.
//
// A peer that sends a stream of messages (a debugged program's output) is
// read at a pace: Continue with a pace reads the socket no sooner than that
// long after the read that last emptied it, and takes all that came
// meanwhile in one read, so that the environment wakes once a pace and not
// once a message. Messages already read ahead are taken at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workbench/server/cuserexception.h"
#include "workbench/server/srvcodec.h"

class SrvConn;

class SrvQueue {
 public:
  enum : uint16_t {
    SrvQueue_SUCCESS = 1,
    SrvQueue_CANCELLED = 2,
    SrvQueue_BUSY = 4,
    SrvQueue_ACCEPT_WAIT = 8,
    SrvQueue_RECV_WAIT = 16,
    SrvQueue_STARTUP = 32,
    SrvQueue_CONVERT = 0x80,
  };

  // Linked at the tail of the connection's exchanges (id = its next count),
  // or without a connection when `conn` is null.
  explicit SrvQueue(SrvConn* conn = nullptr, uint32_t context = 0);
  // Unlinks; a debug connection goes with its exchange.
  ~SrvQueue();
  SrvQueue(const SrvQueue&) = delete;
  SrvQueue& operator=(const SrvQueue&) = delete;

  // Encoders.
  void PutByte(unsigned value) { send_buf.PutByte(value); }
  void PutShort(int value) { send_buf.PutShort(value); }
  void PutLong(uint32_t value) { send_buf.PutLong(value); }
  void PutString(const char* text) { send_buf.PutString(text, (flags & SrvQueue_CONVERT) != 0); }
  void PutStringRaw(const char* text) { send_buf.PutStringRaw(text); }
  uint8_t* PutBlock(uint32_t n) { return send_buf.PutBlock(n); }
  uint8_t* PutRaw(uint32_t n) { return send_buf.PutRaw(n); }
  void BeginContainer() { send_buf.BeginContainer(); }
  void EndContainer() { send_buf.EndContainer(); }

  void Go();
  // The reply to the next request (Go) may hold at most `bytes` bytes (and
  // never more than SRV_MESSAGE_MAX): a longer one is read past in pieces
  // without being kept, and ReplySkipped() then tells so in place of the
  // reply's items.
  void LimitReply(uint32_t bytes);
  bool ReplySkipped() const { return reply_skipped_; }
  bool SendOneWay();
  // The next Go, Accept or Continue ends as cancelled when it has not succeeded
  // within `ms` (0: no limit of its own), on a debug connection too, whose
  // waits have none otherwise. The link only traces it: the caller tells
  // the user what could not be done.
  void LimitNextWait(int ms) { next_wait_ms_ = ms; }
  // A message that has begun to come must go on coming: once part of one
  // is read, the wait ends as cancelled, with a report, when nothing more
  // of it comes within `ms` (0: no such limit). It holds for every wait of
  // the exchange from now on, on a debug connection too, whose program may
  // otherwise stay silent between two messages as long as it likes.
  void LimitSilenceInMessage(int ms) { silence_limit_ms_ = ms; }
  void Accept();
  // With `pace_ms` above 0 the event loop runs with the socket unwatched
  // until `pace_ms` after the read that last found it emptied, unless bytes
  // were read ahead (see above).
  void Continue(int pace_ms = 0);
  // The peer's process has ended: what it sent before is still read, paced
  // or not, and the wait is cancelled (as Cancel) once nothing more waits in
  // the socket. A peer that holds the connection open past its end (a child
  // that inherited it) thus ends the wait too.
  void CancelOnceRead();

  // Decoders (pointers into the receive buffer, valid until Reset).
  unsigned GetByte();
  int32_t GetShort();
  uint32_t GetUShort();
  uint32_t GetLong();
  const char* GetString();
  const char* GetStringRaw();
  void GetObject(const uint8_t** data, uint32_t* size);

  // Frees both buffers and clears flags 1 to 16.
  void Reset();
  // Cancels a busy exchange: its reply is eaten when it comes.
  void Cancel();

  // Steps the connection and window call.
  bool Send(bool one_way);
  enum RecvResult { RECV_DONE, RECV_MORE, RECV_FAILED };
  RecvResult Receive();
  // "%s, id=%d, context=0x%lX"
  std::string Describe() const;
  // A request whose reply is not whole by its limit at `now`, or whose
  // message stopped half way for longer than its silence limit: reported,
  // and the connection shut down (its waiting exchanges end as cancelled).
  // True when that happened.
  bool CheckAnswerLimit(std::chrono::steady_clock::time_point now);

  // The connection the exchange runs on; null for a buffer without one.
  SrvConn* Connection() const { return conn_; }

  uint32_t id = 0;
  uint32_t context = 0;
  uint16_t flags = 0;
  SrvEncoder send_buf;
  SrvDecoder recv_buf;
  SrvFrameReader reader;
  // When the reply of the running request must be whole; none for the
  // start-up, a call-back and a debug session, whose program runs as long
  // as it likes, unless the caller set one (LimitNextWait).
  std::optional<std::chrono::steady_clock::time_point> answer_by;

 private:
  // Starts the answer limit of a request on this connection.
  void StartAnswerLimit();
  // What is left of the limit (ms, at least 1); 0 when the request has none.
  int AnswerLeftMs() const;
  // The silence limit of a message read in part: it runs again from now
  // when `read_some` bytes came, and stops once no part of one is held.
  void NoteMessageProgress(bool read_some);
  // The report of a message that stopped half way.
  bool CheckSilenceInMessage(std::chrono::steady_clock::time_point now);
  // The nested wait: until the exchange succeeds or is cancelled. A reply
  // not there at once is looked for during `quick_ms` before the event loop
  // takes over the wait.
  void Wait(int quick_ms);
  // The paced part of Continue: the event loop runs, the socket unwatched,
  // until `pace_ms` after the read that last emptied it. Ends early when the
  // exchange ends or is to be cancelled once read.
  void Pace(int pace_ms);
  // One nested wait of at most `timeout_ms` (0: none) that the link ends.
  void NestedWait(int timeout_ms);
  [[noreturn]] void DecodeFailure();
  void CheckDecodable() const;
  // The steps of Receive. During the start-up exchange the socket is
  // waited on until `deadline`; false when no reply came (reported).
  bool WaitForStartupReply(std::chrono::steady_clock::time_point deadline);
  // The report of a read that ended the connection (`err` 0: closed by the
  // peer; a debug target that ends its program is traced).
  void ReportReadEnd(int err);
  // The report of a reply larger than the limit.
  void ReportOversize(bool startup);
  void ReportNoMemory();
  // The whole reply becomes the receive buffer; the exchange succeeded.
  void TakeReply();

  SrvConn* conn_ = nullptr;
  uint32_t reply_limit_ = SRV_MESSAGE_MAX;  // for the next request's reply
  bool limit_reply_ = false;
  bool reply_skipped_ = false;
  bool cancel_once_read_ = false;
  int next_wait_ms_ = 0;
  // The running limit is the caller's (LimitNextWait), in `wait_limit_ms_`.
  bool own_limit_ = false;
  int wait_limit_ms_ = 0;
  // The silence limit within a message (LimitSilenceInMessage), and when the
  // rest of the message read in part must have gone on coming.
  int silence_limit_ms_ = 0;
  std::optional<std::chrono::steady_clock::time_point> rest_by_;
};
