#pragma once

#include <string>

namespace devsim {

// The directory where the host looks up "comN" links: the given one, else $STORNO_PORTS, else
// "ports" beside the running executable.
std::string PortDirectory(const std::string& given = "");

// A symbolic link "comN" (lower case) in a port directory that points at a device, so that the
// host opens the device under the name "COMN". The link is removed when this object ends.
class PortDirLink {
 public:
  PortDirLink() = default;
  ~PortDirLink();
  PortDirLink(const PortDirLink&) = delete;
  PortDirLink& operator=(const PortDirLink&) = delete;

  // Creates the link for comName ("COM7") in dir; false when the name is not "COM" + digits or
  // the link cannot be made (an existing entry of that name is left alone).
  bool Create(const std::string& comName, const std::string& target, const std::string& dir = "");
  // Creates the link under the first name COM<first>..COM<last> still free; "" when none is.
  std::string CreateFree(const std::string& target, const std::string& dir = "", int first = 1,
                         int last = 255);
  void Remove();
  const std::string& LinkPath() const { return path_; }
  const std::string& ComName() const { return comName_; }

 private:
  std::string path_;
  std::string comName_;
};

}  // namespace devsim
