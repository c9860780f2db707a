#pragma once

#include <memory>
#include <string>

#include "register/RefundRegister.h"

// The refund register of this desk, as every front end opens it: in memory for the demo (its
// printer starts empty each run); else at RegisterLocation(), a server's wrapped so that what it
// could not take waits in a file of this desk; and checked against the desk's identity, so that
// a register that vanished and came back empty is refused rather than taken for a new one.
struct TDeskRegister {
  std::unique_ptr<refreg::RefundRegister> Store;
  std::string DeskId;  // this desk's identity, recorded in every attempt
};

// Throws EUserMsgError naming the register when it cannot be opened or is not this desk's.
TDeskRegister OpenDeskRegister(bool demo);

// Starts a new register deliberately where none is: the desk forgets the register it used and
// takes the new one. Throws EUserMsgError when a register file is there already (it is moved
// aside first, by hand) or when the register cannot be made. Returns where it lives.
std::string StartNewRegister();
