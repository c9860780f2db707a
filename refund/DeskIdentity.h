#pragma once

#include <string>

// A desk's identity, created once and kept in a small settings file beside its register: every
// refund attempt names the desk that made it, so a desk resolves only its own interrupted
// refunds; and the desk remembers which register it uses, so a register that vanished and came
// back empty is refused instead of taken for a new one (it would let every receipt be refunded
// again).
class TDeskIdentity {
 public:
  explicit TDeskIdentity(std::string path) : path_(std::move(path)) {}

  // The desk's id, made and written on first use. Throws EUserMsgError when it cannot be kept.
  std::string Id();

  // The register this desk has used ("" for none yet).
  std::string KnownRegister() const;

  // Accepts the register with this id: the one the desk has used, or, for a desk that has used
  // none, the first one (then remembered). Throws EUserMsgError for any other.
  void AcceptRegister(const std::string& registerId, const std::string& where);

  // Forgets the register used so far: the next one accepted is new (a deliberate new register).
  void ForgetRegister();

 private:
  void Write(const char* key, const std::string& value);

  std::string path_;
};
